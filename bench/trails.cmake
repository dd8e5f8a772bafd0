# bench_trails: the look at the installation's own trails, with and without two years of them.
add_executable(bench_trails ${CMAKE_CURRENT_LIST_DIR}/trails_bench.cpp)
target_link_libraries(bench_trails PRIVATE qorvel_archive)
