add_executable(bench_parser ${CMAKE_CURRENT_SOURCE_DIR}/parser_bench.cpp)
target_link_libraries(bench_parser PRIVATE qorvel_parser)
