# bench_ui: a keystroke in the pending list's search field and one selection
# change, each against bare rows of the same list widget built in the same run.
if(TARGET qorvel_ui AND TARGET qorvel_test_support)
  add_executable(bench_ui ${CMAKE_CURRENT_SOURCE_DIR}/ui_bench.cpp)
  target_include_directories(bench_ui PRIVATE ${PROJECT_SOURCE_DIR}/tests/ui)
  target_link_libraries(bench_ui PRIVATE qorvel_ui qorvel_test_support)
endif()

# bench_preview: the bulk preview's opening with and without the pre-flight
# check, on a fresh sample store.
if(TARGET qorvel_ui AND TARGET qorvel_test_support AND TARGET qorvel-sample-db)
  add_executable(bench_preview ${CMAKE_CURRENT_SOURCE_DIR}/preview_bench.cpp)
  target_include_directories(bench_preview PRIVATE ${PROJECT_SOURCE_DIR}/tests/ui)
  target_link_libraries(bench_preview PRIVATE qorvel_ui qorvel_test_support)
  add_dependencies(bench_preview qorvel-sample-db)
  target_compile_definitions(bench_preview PRIVATE QORVEL_SAMPLE_DB_TOOL="$<TARGET_FILE:qorvel-sample-db>")
endif()

# bench_select: a click on a record of 40 products on the grown store, with the
# stock check on, against filling and painting its rows plus one read.
if(TARGET qorvel_ui AND TARGET qorvel_invoice_fixture AND TARGET qorvel_sample_store)
  add_executable(bench_select ${CMAKE_CURRENT_SOURCE_DIR}/select_bench.cpp)
  target_include_directories(bench_select PRIVATE ${PROJECT_SOURCE_DIR}/tests/ui ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(bench_select PRIVATE qorvel_ui qorvel_invoice_fixture qorvel_sample_store)
  qorvel_grown_store_bench(bench_select)
endif()
