# bench_cli: `qorvel-cli aktar` on 200 pending records, run as its own process,
# against the same invoices written by the invoice service alone.
if(TARGET qorvel_transfer_fixture AND TARGET qorvel-cli)
  add_executable(bench_cli ${CMAKE_CURRENT_LIST_DIR}/cli_bench.cpp)
  target_link_libraries(bench_cli PRIVATE qorvel_transfer_fixture)
  add_dependencies(bench_cli qorvel-cli)
  target_compile_definitions(bench_cli PRIVATE QORVEL_CLI="$<TARGET_FILE:qorvel-cli>")
endif()
