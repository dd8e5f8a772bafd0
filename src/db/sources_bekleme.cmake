target_sources(qorvel_db PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/archive_values.h ${CMAKE_CURRENT_LIST_DIR}/archive_values.cpp
)
