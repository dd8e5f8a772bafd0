# libFuzzer targets for the readers of local files (settings, store, JSON and
# XML records), under ASan and UBSan.
foreach(lib qorvel_config qorvel_archive qorvel_platform qorvel_util)
  target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link ${QORVEL_FUZZ_FLAGS})
endforeach()
set(QORVEL_FUZZ_LOCAL_LIBS_settings_reader qorvel_config)
set(QORVEL_FUZZ_LOCAL_LIBS_json_records qorvel_archive)
set(QORVEL_FUZZ_LOCAL_LIBS_record_xml qorvel_archive)
foreach(name settings_reader json_records record_xml)
  add_executable(fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/local/fuzz_${name}.cpp)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${QORVEL_FUZZ_FLAGS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${QORVEL_FUZZ_FLAGS})
  target_link_libraries(fuzz_${name} PRIVATE ${QORVEL_FUZZ_LOCAL_LIBS_${name}})
endforeach()
