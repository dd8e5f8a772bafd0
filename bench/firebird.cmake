# bench_firebird: list_bekleme against a minimal raw ISC fetch of the same rows.
if(TARGET qorvel_test_support)
  add_executable(bench_firebird ${CMAKE_CURRENT_LIST_DIR}/firebird_bench.cpp)
  target_include_directories(bench_firebird PRIVATE ${FIREBIRD_INCLUDE_DIR})
  target_link_libraries(bench_firebird PRIVATE qorvel_test_support qorvel_db)
endif()
