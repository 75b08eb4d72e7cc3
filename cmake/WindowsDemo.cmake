# The demo publisher's content for the Windows launcher, in build/windows/demo/publisher: the demo
# documents and files as they are, with a client package whose GameClient.exe is the Windows
# stand-in client with the DLLs and Qt plugins it needs, as a publisher's package brings them.
set(ZEL_DEMO_SRC "${PROJECT_SOURCE_DIR}/demo/publisher")
set(ZEL_WINDOWS_DEMO "${CMAKE_BINARY_DIR}/demo/publisher")
set(ZEL_WINDOWS_DEMO_STAGE "${CMAKE_BINARY_DIR}/demo/stage")
file(GLOB_RECURSE ZEL_DEMO_FILES CONFIGURE_DEPENDS "${ZEL_DEMO_SRC}/*")
add_custom_command(
  OUTPUT "${ZEL_WINDOWS_DEMO}/content/client/mod_tvbn.zip" "${ZEL_WINDOWS_DEMO}/content/client/mod_tvbn_patch.zip"
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${ZEL_WINDOWS_DEMO}" "${ZEL_WINDOWS_DEMO_STAGE}"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${ZEL_DEMO_SRC}/content" "${ZEL_WINDOWS_DEMO}/content"
  COMMAND ${CMAKE_COMMAND} -E copy "${ZEL_DEMO_SRC}/config.json" "${ZEL_WINDOWS_DEMO}/config.json"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/windows-dist" --dest "${ZEL_WINDOWS_DEMO_STAGE}/ZelQarix"
          --search "${ZEL_WINDOWS_PREFIX}/bin" --search "${ZEL_MINGW_RUNTIME_FOLDER}"
          --search "${ZEL_MINGW_PTHREAD_FOLDER}" --search /usr/x86_64-w64-mingw32/lib
          --plugins "${ZEL_WINDOWS_PREFIX}/plugins" "$<TARGET_FILE:gameclient>"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${ZEL_DEMO_SRC}/package/ZelQarix" "${ZEL_WINDOWS_DEMO_STAGE}/ZelQarix"
  COMMAND ${CMAKE_COMMAND} -E chdir "${ZEL_WINDOWS_DEMO_STAGE}"
          ${CMAKE_COMMAND} -E tar cf "${ZEL_WINDOWS_DEMO}/content/client/mod_tvbn.zip" --format=zip ZelQarix
  COMMAND ${CMAKE_COMMAND} -E chdir "${ZEL_DEMO_SRC}/patch"
          ${CMAKE_COMMAND} -E tar cf "${ZEL_WINDOWS_DEMO}/content/client/mod_tvbn_patch.zip" --format=zip ZelQarix
  DEPENDS gameclient ${ZEL_DEMO_FILES} "${PROJECT_SOURCE_DIR}/scripts/windows-dist"
  COMMENT "Demo publisher content with the Windows stand-in client"
  VERBATIM)
add_custom_target(windows_demo_publisher ALL DEPENDS "${ZEL_WINDOWS_DEMO}/content/client/mod_tvbn.zip")
