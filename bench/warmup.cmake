# bench_warmup: the window's peak memory with the background number read
# against without it, each window in a child process, on the grown store.
if(TARGET qorvel_ui AND TARGET qorvel_test_support AND TARGET qorvel_sample_store)
  add_executable(bench_warmup ${CMAKE_CURRENT_LIST_DIR}/warmup_bench.cpp)
  target_include_directories(bench_warmup PRIVATE ${PROJECT_SOURCE_DIR}/tests/ui ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_warmup PRIVATE qorvel_ui qorvel_test_support qorvel_sample_store)
  qorvel_grown_store_bench(bench_warmup)
endif()
