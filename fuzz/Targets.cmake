# Every fuzz entry point (fuzz/<name>.cpp) and the libraries it links. fuzz/CMakeLists.txt builds
# them for libFuzzer; tests/fuzz/CMakeLists.txt builds each as a replay test over its seeds
# (fuzz/corpus/<name>) and kept findings (fuzz/regressions/<name>).
set(ZEL_FUZZ_TARGETS
  "fuzz_des_text zel_core"
  "fuzz_crypto_pack zel_core"
  "fuzz_form_stream zel_core"
  "fuzz_form_text zel_core"
  "fuzz_data_file zel_shell"
  "fuzz_profile_file zel_core"
  "fuzz_version_info zel_platform"
  "fuzz_gate_codec zel_gate"
  "fuzz_catalogue zel_update"
  "fuzz_gate_read zel_gate"
  "fuzz_album_payload zel_update"
  "fuzz_page_scan zel_update"
  "fuzz_zip_entry_name zel_update"
  "fuzz_remembered_accounts zel_account"
)

# Calls function(name libraries...) once per target.
macro(zel_for_each_fuzz_target function)
  foreach(entry IN LISTS ZEL_FUZZ_TARGETS)
    separate_arguments(zel_fuzz_parts UNIX_COMMAND "${entry}")
    cmake_language(CALL ${function} ${zel_fuzz_parts})
  endforeach()
endmacro()
