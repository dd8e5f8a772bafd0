# ERP client: the shared method set, the Firebird client, stock-card lookup.
target_sources(qorvel_db PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/erp_client.h ${CMAKE_CURRENT_LIST_DIR}/erp_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/erp_memory.h ${CMAKE_CURRENT_LIST_DIR}/erp_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_gaps.h ${CMAKE_CURRENT_LIST_DIR}/key_gaps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document_numbers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_lock.h ${CMAKE_CURRENT_LIST_DIR}/number_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firebird_erp.h ${CMAKE_CURRENT_LIST_DIR}/firebird_erp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stok_resolve.h ${CMAKE_CURRENT_LIST_DIR}/stok_resolve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe.h ${CMAKE_CURRENT_LIST_DIR}/probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/erp_factory.h ${CMAKE_CURRENT_LIST_DIR}/erp_factory.cpp
)
