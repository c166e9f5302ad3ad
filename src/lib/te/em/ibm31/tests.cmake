# Key strings of the IBM 3101 and 3151, the PC terminal and TTY.
kestrel_test(ibm_key_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ibm_key_test.cpp DEPS kestrel_te_testing)
