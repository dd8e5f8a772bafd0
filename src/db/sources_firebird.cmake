# Firebird: client loading, connection layer, pending-list client.
target_sources(qorvel_db PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fb_api.h
  ${CMAKE_CURRENT_LIST_DIR}/fb_loader.h ${CMAKE_CURRENT_LIST_DIR}/fb_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fb_session.h ${CMAKE_CURRENT_LIST_DIR}/fb_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fb_values.h ${CMAKE_CURRENT_LIST_DIR}/fb_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fb_connection.h ${CMAKE_CURRENT_LIST_DIR}/fb_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_script.h ${CMAKE_CURRENT_LIST_DIR}/sql_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firebird.h ${CMAKE_CURRENT_LIST_DIR}/firebird.cpp
  ${CMAKE_CURRENT_LIST_DIR}/newest_keys.h ${CMAKE_CURRENT_LIST_DIR}/newest_keys.cpp
)
