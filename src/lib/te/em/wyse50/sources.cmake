# The Wyse 50 family emulation and the machinery the Wyse emulations share.
list(APPEND TE_EM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/wy50out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wy50attr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wyfield.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wyctl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wysend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wykey.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/tests.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/fuzz.cmake OPTIONAL)
