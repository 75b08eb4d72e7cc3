# Cross-building for 64-bit Windows with Debian's MinGW-w64 (POSIX threads) against the prefix
# scripts/windows-toolchain makes (Qt base, OpenSSL, libzip, nlohmann/json). The prefix comes
# from the cache variable ZEL_WINDOWS_PREFIX or, failing that, the environment variable of that
# name. The host's moc, rcc and uic (Qt 6.4.2 as well) do the host side of Qt.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT ZEL_WINDOWS_PREFIX AND DEFINED ENV{ZEL_WINDOWS_PREFIX})
  set(ZEL_WINDOWS_PREFIX "$ENV{ZEL_WINDOWS_PREFIX}")
endif()
if(NOT ZEL_WINDOWS_PREFIX)
  message(FATAL_ERROR "ZEL_WINDOWS_PREFIX is not set: it is the path scripts/windows-toolchain prints")
endif()
set(ZEL_WINDOWS_PREFIX "${ZEL_WINDOWS_PREFIX}" CACHE PATH "Prefix with Qt, OpenSSL and libzip for MinGW-w64")
# Checks that compile a test project read this file again; they see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEL_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${ZEL_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(QT_HOST_PATH /usr CACHE PATH "Qt for the build machine (moc, rcc, uic)")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "CMake packages of the host's Qt")
