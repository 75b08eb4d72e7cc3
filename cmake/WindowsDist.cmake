# The publisher's folder: build/windows/dist/ZelLogin with the launcher, the data file tool, the
# stand-in game client, every DLL they need and Qt's plugins; checked that every DLL anything in
# it imports is there or is the system's; then packed into ZelLogin-win64.zip. Part of the build.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE ZEL_MINGW_STDCXX OUTPUT_STRIP_TRAILING_WHITESPACE)
cmake_path(GET ZEL_MINGW_STDCXX PARENT_PATH ZEL_MINGW_RUNTIME_FOLDER)
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE ZEL_MINGW_PTHREAD OUTPUT_STRIP_TRAILING_WHITESPACE)
cmake_path(GET ZEL_MINGW_PTHREAD PARENT_PATH ZEL_MINGW_PTHREAD_FOLDER)

set(ZEL_DIST "${CMAKE_BINARY_DIR}/dist/ZelLogin")
set(ZEL_DIST_ZIP "${CMAKE_BINARY_DIR}/ZelLogin-win64.zip")
add_custom_command(
  OUTPUT "${ZEL_DIST_ZIP}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/windows-dist" --dest "${ZEL_DIST}"
          --search "${ZEL_WINDOWS_PREFIX}/bin" --search "${ZEL_MINGW_RUNTIME_FOLDER}"
          --search "${ZEL_MINGW_PTHREAD_FOLDER}" --search /usr/x86_64-w64-mingw32/lib
          --plugins "${ZEL_WINDOWS_PREFIX}/plugins"
          "$<TARGET_FILE:ZelLogin>" "$<TARGET_FILE:zelpack>" "$<TARGET_FILE:gameclient>"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/check-windows-dlls" "${ZEL_DIST}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/windows-dist" --zip "${ZEL_DIST}" "${ZEL_DIST_ZIP}"
  DEPENDS ZelLogin zelpack gameclient "${PROJECT_SOURCE_DIR}/scripts/windows-dist"
          "${PROJECT_SOURCE_DIR}/scripts/check-windows-dlls"
  COMMENT "Publisher folder dist/ZelLogin and ZelLogin-win64.zip"
  VERBATIM)
add_custom_target(windows_dist ALL DEPENDS "${ZEL_DIST_ZIP}")
