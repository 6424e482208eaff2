#!/usr/bin/env bash
# make-test-ca.sh DIR: a trusted test CA with a server certificate, and a rogue CA with another.
set -euo pipefail
dir=$1
cd "$dir"
make_ca() { # name
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=norva $1 CA" \
        -keyout "$1-ca.key" -out "$1-ca.pem" 2>/dev/null
}
make_server() { # ca-name out-name
    openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$2.key" -out "$2.csr" 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > "$2.ext"
    openssl x509 -req -in "$2.csr" -CA "$1-ca.pem" -CAkey "$1-ca.key" -CAcreateserial \
        -days 3650 -extfile "$2.ext" -out "$2.pem" 2>/dev/null
    rm -f "$2.csr" "$2.ext"
}
make_ca test
make_ca rogue
make_server test server
make_server rogue rogue-server
cp test-ca.pem ca.pem
