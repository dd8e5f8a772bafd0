# bench_transfer: a batch transfer of 50 pending records from the main window
# against a primed invoice service and a durable floor, on the grown store kept
# in the build folder between runs.
if(TARGET qorvel_ui AND TARGET qorvel_invoice_fixture AND TARGET qorvel_sample_store)
  add_executable(bench_transfer ${CMAKE_CURRENT_LIST_DIR}/transfer_bench.cpp)
  target_include_directories(bench_transfer PRIVATE ${PROJECT_SOURCE_DIR}/tests/ui ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_transfer PRIVATE qorvel_ui qorvel_invoice_fixture qorvel_sample_store ${CMAKE_DL_LIBS})
  qorvel_grown_store_bench(bench_transfer)
endif()

# bench_sale_check: the "already invoiced?" check of a 50-record run on a
# store of 100,000 invoices against an empty one.
if(TARGET qorvel_invoice_fixture)
  add_executable(bench_sale_check ${CMAKE_CURRENT_LIST_DIR}/sale_check_bench.cpp)
  target_link_libraries(bench_sale_check PRIVATE qorvel_invoice_fixture)
endif()
