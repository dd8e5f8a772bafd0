# One 20-line invoice through the service against the same rows written by a
# minimal loop of prepared statements; a batch of 100 invoices likewise.
if(TARGET qorvel_invoice_fixture)
  add_executable(bench_invoice ${CMAKE_CURRENT_LIST_DIR}/invoice_bench.cpp)
  target_link_libraries(bench_invoice PRIVATE qorvel_invoice_fixture)
endif()
