# The IBM 3101 and 3151 emulation.
list(APPEND TE_EM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ib31out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ib31esc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ib31field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ib31send.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ib31key.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/tests.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/fuzz.cmake OPTIONAL)
