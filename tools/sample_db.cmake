# qorvel-sample-db PATH: a sample store database built from the test schema;
# the store itself is a library so that benchmarks can grow one.
set(QORVEL_SCHEMA_FILE ${PROJECT_SOURCE_DIR}/tests/fixtures/erp_schema.sql)
file(READ ${QORVEL_SCHEMA_FILE} QORVEL_ERP_SCHEMA)
configure_file(${CMAKE_CURRENT_LIST_DIR}/erp_schema.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/erp_schema.cpp @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QORVEL_SCHEMA_FILE})

add_library(qorvel_sample_store STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sample_store.h
  ${CMAKE_CURRENT_LIST_DIR}/sample_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_catalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_bekleme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_history.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/erp_schema.cpp)
target_include_directories(qorvel_sample_store PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qorvel_sample_store PUBLIC qorvel_invoice qorvel_db qorvel_util)

add_executable(qorvel-sample-db ${CMAKE_CURRENT_LIST_DIR}/sample_db.cpp)
target_link_libraries(qorvel-sample-db PRIVATE qorvel_sample_store)
