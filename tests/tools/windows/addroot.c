/* Adds a PEM certificate to the trusted roots of the Wine prefix it runs in,
 * so that Schannel accepts the loopback test servers' authority. For test
 * prefixes only: on a real system that store asks the user first.
 *   addroot.exe CA.pem */
#include <windows.h>
#include <wincrypt.h>
#include <stdio.h>

static char *readAll(const wchar_t *path, DWORD *size) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return NULL;
    DWORD length = GetFileSize(file, NULL);
    char *text = HeapAlloc(GetProcessHeap(), 0, length + 1);
    DWORD got = 0;
    BOOL ok = text && ReadFile(file, text, length, &got, NULL) && got == length;
    CloseHandle(file);
    if (!ok)
        return NULL;
    text[length] = 0;
    *size = length;
    return text;
}

int wmain(int argc, wchar_t **argv) {
    if (argc != 2) {
        fputs("usage: addroot.exe CA.pem\n", stderr);
        return 2;
    }
    DWORD pemSize = 0, derSize = 0;
    char *pem = readAll(argv[1], &pemSize);
    if (!pem || !CryptStringToBinaryA(pem, pemSize, CRYPT_STRING_BASE64HEADER, NULL, &derSize, NULL, NULL)) {
        fputs("addroot: cannot read the certificate\n", stderr);
        return 1;
    }
    BYTE *der = HeapAlloc(GetProcessHeap(), 0, derSize);
    HCERTSTORE roots = CertOpenSystemStoreW(0, L"ROOT");
    if (!der || !CryptStringToBinaryA(pem, pemSize, CRYPT_STRING_BASE64HEADER, der, &derSize, NULL, NULL) || !roots
        || !CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, der, derSize,
                                             CERT_STORE_ADD_REPLACE_EXISTING, NULL)) {
        fprintf(stderr, "addroot: cannot add the certificate (error %lu)\n", GetLastError());
        return 1;
    }
    CertCloseStore(roots, 0);
    return 0;
}
