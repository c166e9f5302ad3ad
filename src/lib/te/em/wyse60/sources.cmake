# The Wyse 60 emulation.
list(APPEND TE_EM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/wy60out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wy60ctl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wy60key.cpp)
