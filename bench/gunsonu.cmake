# bench_gunsonu: the end-of-day report for a day of 2,000 sales on the grown
# store against reading the same local records and rows raw.
if(TARGET qorvel_invoice_fixture AND TARGET qorvel_sample_store AND TARGET qorvel_report)
  add_executable(bench_gunsonu ${CMAKE_CURRENT_LIST_DIR}/gunsonu_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/interleaved.h
                               ${CMAKE_CURRENT_LIST_DIR}/grown_store.h)
  target_include_directories(bench_gunsonu PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_gunsonu PRIVATE qorvel_report qorvel_invoice_fixture qorvel_sample_store)
  qorvel_grown_store_bench(bench_gunsonu)
endif()
