# Stock check, pre-flight check, verification and repair of written invoices.
target_sources(qorvel_invoice PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/stok_kontrol.h ${CMAKE_CURRENT_LIST_DIR}/stok_kontrol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preflight.h ${CMAKE_CURRENT_LIST_DIR}/preflight.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_warmup.h ${CMAKE_CURRENT_LIST_DIR}/number_warmup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transfer_verify.h ${CMAKE_CURRENT_LIST_DIR}/transfer_verify.cpp
  ${CMAKE_CURRENT_LIST_DIR}/verify_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/verify_amounts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/invoice_identity.h ${CMAKE_CURRENT_LIST_DIR}/invoice_identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trail_undo.h ${CMAKE_CURRENT_LIST_DIR}/trail_undo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stokhr_repair.h ${CMAKE_CURRENT_LIST_DIR}/stokhr_repair.cpp
)
