# A test certificate authority and a server certificate for 127.0.0.1 / localhost, made at build
# time with openssl. The stand-in service serves with them; the program trusts the CA only when
# its settings name the CA file. A second, untrusted CA signs a certificate for the refusal tests.
find_program(OPENSSL_EXECUTABLE openssl REQUIRED)
set(NORVA_TEST_CA_DIR ${CMAKE_BINARY_DIR}/test-ca)
set(NORVA_TEST_CA_FILE ${NORVA_TEST_CA_DIR}/ca.pem)
add_custom_command(
    OUTPUT ${NORVA_TEST_CA_DIR}/ca.pem ${NORVA_TEST_CA_DIR}/server.pem ${NORVA_TEST_CA_DIR}/server.key
           ${NORVA_TEST_CA_DIR}/rogue-server.pem ${NORVA_TEST_CA_DIR}/rogue-server.key
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NORVA_TEST_CA_DIR}
    COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/make-test-ca.sh ${NORVA_TEST_CA_DIR}
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/make-test-ca.sh
    COMMENT "Making the test certificate authority")
add_custom_target(norva_test_ca ALL DEPENDS ${NORVA_TEST_CA_DIR}/ca.pem)
