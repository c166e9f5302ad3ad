# Terminal record, buffer operations and engine construction.
list(APPEND TE_TE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/terecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/teinit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/teprint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/teclip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/teresources.cpp)

kestrel_test(terecord_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/terecord_test.cpp
  DEPS kestrel_te)

kestrel_test(teprint_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/teprint_test.cpp
  DEPS kestrel_te_testing)

kestrel_test(teclip_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/teclip_test.cpp
  DEPS kestrel_te_testing)

kestrel_test(teresources_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/teresources_test.cpp
  DEPS kestrel_te)
