target_sources(qorvel_db PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/odbc_handle.h ${CMAKE_CURRENT_LIST_DIR}/odbc_handle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/odbc_statement.h ${CMAKE_CURRENT_LIST_DIR}/odbc_statement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/odbc_connection.h ${CMAKE_CURRENT_LIST_DIR}/odbc_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/odbc_sql.h ${CMAKE_CURRENT_LIST_DIR}/odbc_sql.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sqlserver_sql.h ${CMAKE_CURRENT_LIST_DIR}/sqlserver_sql.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sqlserver_erp_sql.h ${CMAKE_CURRENT_LIST_DIR}/sqlserver_erp_sql.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sqlserver.h ${CMAKE_CURRENT_LIST_DIR}/sqlserver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sqlserver_erp.cpp
)
