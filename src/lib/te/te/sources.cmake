# Terminal record, buffer operations and engine construction.
list(APPEND TE_TE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/terecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/teinit.cpp)

kestrel_test(terecord_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/terecord_test.cpp
  DEPS kestrel_te)
