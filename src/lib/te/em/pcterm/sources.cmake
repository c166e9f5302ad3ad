# The PC terminal emulation.
list(APPEND TE_EM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pcout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pcctl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pckey.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/tests.cmake OPTIONAL)
