# zel_embed_version(TARGET DESCRIPTION): puts a version block with this FileDescription and the
# project version into TARGET, readable like a Windows version resource.
function(zel_embed_version target description)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp")
  set(version "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND zel-versioninfo "${out}" "${description}" "${version}"
    DEPENDS zel-versioninfo
    COMMENT "Version block for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
