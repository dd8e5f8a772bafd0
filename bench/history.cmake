# bench_history: invoice and pending list on a grown store against the small
# sample store; the grown store is kept in the build folder between runs.
if(TARGET qorvel_invoice_fixture AND TARGET qorvel_sample_store)
  add_executable(bench_history ${CMAKE_CURRENT_LIST_DIR}/history_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/interleaved.h
                               ${CMAKE_CURRENT_LIST_DIR}/grown_store.h ${CMAKE_CURRENT_LIST_DIR}/floor_invoice.h)
  target_include_directories(bench_history PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_history PRIVATE qorvel_invoice_fixture qorvel_sample_store)
  qorvel_grown_store_bench(bench_history)
endif()
