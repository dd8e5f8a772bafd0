# Pending-list records, codecs, source choice and filters.
target_sources(qorvel_db PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/rows.h ${CMAKE_CURRENT_LIST_DIR}/rows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bekleme.h ${CMAKE_CURRENT_LIST_DIR}/bekleme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bekleme_claim.h ${CMAKE_CURRENT_LIST_DIR}/bekleme_claim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bekleme_clients.h ${CMAKE_CURRENT_LIST_DIR}/bekleme_clients.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bekleme_filter.h ${CMAKE_CURRENT_LIST_DIR}/bekleme_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/archive_values.h ${CMAKE_CURRENT_LIST_DIR}/archive_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/archive_restore.h ${CMAKE_CURRENT_LIST_DIR}/archive_restore.cpp
)
