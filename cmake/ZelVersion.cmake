# zel_embed_version(TARGET DESCRIPTION [ICON FILE] [MANIFEST FILE] [VERSION X.Y.Z]): gives TARGET
# a version block with this FileDescription and the project version (or the one given). On Windows it is the executable's
# VERSIONINFO resource, compiled by windres together with the optional icon and application
# manifest; elsewhere the same block goes into an ELF section, readable like the resource.
function(zel_embed_version target description)
  cmake_parse_arguments(ARG "" "ICON;MANIFEST;VERSION" "" ${ARGN})
  if(NOT ARG_VERSION)
    set(ARG_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
  endif()
  set(version "${ARG_VERSION}.0")
  if(WIN32)
    string(REPLACE "." "," ZEL_VERSION_COMMAS "${version}")
    set(ZEL_VERSION_TEXT "${version}")
    set(ZEL_DESCRIPTION "${description}")
    get_target_property(ZEL_ORIGINAL_NAME ${target} OUTPUT_NAME)
    if(NOT ZEL_ORIGINAL_NAME)
      set(ZEL_ORIGINAL_NAME "${target}")
    endif()
    if(NOT ZEL_ORIGINAL_NAME MATCHES "\\.exe$")
      string(APPEND ZEL_ORIGINAL_NAME ".exe")
    endif()
    set(ZEL_EXTRA_RESOURCES "")
    if(ARG_ICON)
      string(APPEND ZEL_EXTRA_RESOURCES "1 ICON \"${ARG_ICON}\"\n")
    endif()
    if(ARG_MANIFEST)
      # CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST
      string(APPEND ZEL_EXTRA_RESOURCES "1 24 \"${ARG_MANIFEST}\"\n")
    endif()
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
    configure_file("${ZEL_VERSION_TEMPLATE_DIR}/version.rc.in" "${rc}" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
    # The script is UTF-8 (the Chinese description).
    set_source_files_properties("${rc}" PROPERTIES COMPILE_OPTIONS "-c65001"
                                OBJECT_DEPENDS "${ARG_ICON};${ARG_MANIFEST}")
    return()
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND zel-versioninfo "${out}" "${description}" "${version}"
    DEPENDS zel-versioninfo
    COMMENT "Version block for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
set(ZEL_VERSION_TEMPLATE_DIR "${CMAKE_CURRENT_LIST_DIR}")
