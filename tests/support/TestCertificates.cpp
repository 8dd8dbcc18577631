#include "tests/support/TestCertificates.h"

#include "tests/support/OpensslCommand.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace httpsms {
namespace {

namespace fs = std::filesystem;

// One file serves both `req` and `ca`. The CA's paths are absolute, and unique_subject = no lets
// the one database hold several certificates for /CN=localhost, which `ca` would otherwise refuse.
// Extensions come from the section a command names, never from the request.
std::string Config(const fs::path& directory) {
    const std::string dir = directory.string();
    return "[req]\n"
           "distinguished_name = dn\n"
           "prompt = no\n"
           "[dn]\n"
           "CN = httpsms test CA\n"
           "[ca]\n"
           "default_ca = test_ca\n"
           "[test_ca]\n"
           "database = " +
           dir +
           "/index.txt\n"
           "new_certs_dir = " +
           dir +
           "/issued\n"
           "serial = " +
           dir +
           "/serial\n"
           "certificate = " +
           dir +
           "/ca.pem\n"
           "private_key = " +
           dir +
           "/ca.key\n"
           "default_md = sha256\n"
           "policy = any_name\n"
           "unique_subject = no\n"
           "copy_extensions = none\n"
           "email_in_dn = no\n"
           "[any_name]\n"
           "commonName = supplied\n"
           "[ca_ext]\n"
           "basicConstraints = critical, CA:TRUE\n"
           "keyUsage = critical, keyCertSign, cRLSign\n"
           "subjectKeyIdentifier = hash\n"
           "[local_ext]\n"
           "basicConstraints = CA:FALSE\n"
           "keyUsage = critical, digitalSignature, keyEncipherment\n"
           "extendedKeyUsage = serverAuth\n"
           "subjectAltName = DNS:localhost, IP:127.0.0.1\n"
           "[other_ext]\n"
           "basicConstraints = CA:FALSE\n"
           "keyUsage = critical, digitalSignature, keyEncipherment\n"
           "extendedKeyUsage = serverAuth\n"
           "subjectAltName = DNS:other.example\n";
}

// -nodes leaves the key unencrypted, as ServerIdentity requires; a list that replaces this one
// must carry it too.
const std::vector<std::string> kNewKey = {"-newkey", "ec", "-pkeyopt",
                                          "ec_paramgen_curve:prime256v1", "-nodes"};

// The two local names plus name1.example to name9998.example make 10,000 entries. They form a
// single subjectAltName value, so the line break comes only after the last one.
std::string ManyNamesConfig() {
    std::string names = "[many_ext]\n"
                        "basicConstraints = CA:FALSE\n"
                        "keyUsage = critical, digitalSignature, keyEncipherment\n"
                        "extendedKeyUsage = serverAuth\n"
                        "subjectAltName = DNS:localhost, IP:127.0.0.1";
    for (int i = 1; i <= 9998; ++i) {
        names += ", DNS:name" + std::to_string(i) + ".example";
    }
    return names + "\n";
}

std::vector<std::string> Join(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

} // namespace

TestCertificates::TestCertificates() {
    const fs::path dir = m_directory.Path();
    // `openssl ca` needs its database, serial file and folder for issued copies before its first
    // run. The serial is hexadecimal and counts up with each certificate it signs: 1000, 1001 and
    // so on.
    WriteFileBytes(dir / "openssl.cnf", Config(dir));
    WriteFileBytes(dir / "index.txt", "");
    WriteFileBytes(dir / "serial", "1000\n");
    fs::create_directory(dir / "issued");
    m_caFile = dir / "ca.pem";
    // With -x509, `req` signs the certificate with its own new key. The output names must match
    // the certificate and private_key entries in Config, since Issue signs with them.
    RunOpenssl(dir, Join({"req", "-x509", "-config", "openssl.cnf", "-extensions", "ca_ext",
                          "-days", "30", "-keyout", "ca.key", "-out", "ca.pem"},
                         kNewKey));
    m_trustedPem = ReadFileBytes(m_caFile);

    m_good = Issue("good", "local_ext", "", "");
    // Both periods are fixed and lie wholly in the past or far in the future, so neither depends
    // on when the tests run.
    m_expired = Issue("expired", "local_ext", "20200101000000Z", "20200201000000Z");
    m_notYetValid = Issue("not-yet-valid", "local_ext", "20700101000000Z", "20700201000000Z");
    m_otherName = Issue("other-name", "other_ext", "", "");

    // Bypasses Issue, because no CA takes part; -subj replaces the CA's name that Config gives as
    // the default.
    m_selfSigned = {dir / "self-signed.pem", dir / "self-signed.key", {}};
    RunOpenssl(dir, Join({"req", "-x509", "-config", "openssl.cnf", "-extensions", "local_ext",
                          "-subj", "/CN=localhost", "-days", "30", "-keyout", "self-signed.key",
                          "-out", "self-signed.pem"},
                         kNewKey));
}

// `newKey` replaces the EC key's options; `signing` replaces the test CA's
// signing with another command (the csr and the output are added).
ServerIdentity TestCertificates::Issue(const std::string& name, const std::string& extensions,
                                       const std::string& startDate, const std::string& endDate,
                                       const std::vector<std::string>& newKey,
                                       const std::vector<std::string>& signing) const {
    const fs::path dir = m_directory.Path();
    // Only other_ext gets the other name; any other value, even an empty one, gives localhost.
    const std::string commonName = extensions == "other_ext" ? "other.example" : "localhost";
    RunOpenssl(dir, Join({"req", "-new", "-config", "openssl.cnf", "-subj", "/CN=" + commonName,
                          "-keyout", name + ".key", "-out", name + ".csr"},
                         newKey.empty() ? kNewKey : newKey));
    std::vector<std::string> sign = {"ca",      "-batch",      "-config", "openssl.cnf",
                                     "-in",     name + ".csr", "-out",    name + ".pem",
                                     "-notext", "-extensions", extensions};
    // A `signing` command must bring its own extensions and validity, as `extensions` and both
    // dates no longer reach openssl. Otherwise an empty startDate means 30 days from now, and
    // endDate is ignored.
    if (!signing.empty()) {
        sign = Join(signing, {"-in", name + ".csr", "-out", name + ".pem"});
    } else if (startDate.empty()) {
        sign.insert(sign.end(), {"-days", "30"});
    } else {
        sign.insert(sign.end(), {"-startdate", startDate, "-enddate", endDate});
    }
    RunOpenssl(dir, sign);
    return {dir / (name + ".pem"), dir / (name + ".key"), {}};
}

const ServerIdentity& TestCertificates::Rsa() const {
    if (!m_rsa) {
        m_rsa = Issue("rsa", "local_ext", "", "", {"-newkey", "rsa:2048", "-nodes"});
    }
    return *m_rsa;
}

// Differs from Rsa only in key length: the test CA still signs with its EC key and SHA-256.
const ServerIdentity& TestCertificates::WeakRsa() const {
    if (!m_weakRsa) {
        m_weakRsa = Issue("weak-rsa", "local_ext", "", "", {"-newkey", "rsa:1024", "-nodes"});
    }
    return *m_weakRsa;
}

// Signing with ca_ext is what lets this certificate issue others. -notext keeps the file to plain
// PEM, ready to be appended to a leaf.
void TestCertificates::MakeIntermediate() const {
    const fs::path dir = m_directory.Path();
    RunOpenssl(dir, Join({"req", "-new", "-config", "openssl.cnf", "-subj",
                          "/CN=httpsms test intermediate", "-keyout", "intermediate.key", "-out",
                          "intermediate.csr"},
                         kNewKey));
    RunOpenssl(dir, {"ca", "-batch", "-config", "openssl.cnf", "-extensions", "ca_ext", "-days",
                     "30", "-notext", "-in", "intermediate.csr", "-out", "intermediate.pem"});
    m_intermediatePem = ReadFileBytes(dir / "intermediate.pem");
}

const ServerIdentity& TestCertificates::ByIntermediate() const {
    if (!m_byIntermediate) {
        // Must come first, since the signing command below reads intermediate.pem and
        // intermediate.key. That command is `x509`, which works without the CA's database and
        // takes its extensions from -extfile.
        MakeIntermediate();
        ServerIdentity identity = Issue("by-intermediate", "local_ext", "", "", {},
                                        {"x509", "-req", "-CA", "intermediate.pem", "-CAkey",
                                         "intermediate.key", "-CAcreateserial", "-days", "30",
                                         "-extfile", "openssl.cnf", "-extensions", "local_ext"});
        const fs::path chain = Directory() / "by-intermediate-chain.pem";
        WriteFileBytes(chain, ReadFileBytes(identity.certificate) + m_intermediatePem);
        identity.certificate = chain;
        // Stored last, so a step that throws leaves the cache empty and the next call starts
        // again.
        m_byIntermediate = identity;
    }
    return *m_byIntermediate;
}

const std::string& TestCertificates::IntermediatePem() const {
    // Called for its side effect: it fills m_intermediatePem unless an earlier call has done so.
    ByIntermediate();
    return m_intermediatePem;
}

const ServerIdentity& TestCertificates::ManyNames() const {
    if (!m_manyNames) {
        // The long section lives in a file of its own, passed with -extfile, so the other commands
        // need not parse it.
        WriteFileBytes(Directory() / "many-names.cnf", ManyNamesConfig());
        m_manyNames = Issue("many-names", "", "", "", {},
                            {"ca", "-batch", "-config", "openssl.cnf", "-days", "30", "-notext",
                             "-extfile", "many-names.cnf", "-extensions", "many_ext"});
    }
    return *m_manyNames;
}

const TestCertificates& SharedTestCertificates() {
    // Made once, even if threads race to the first call. Destruction at normal program exit
    // removes the directory, so paths taken from it are valid only until then.
    static const std::unique_ptr<TestCertificates> certificates =
        std::make_unique<TestCertificates>();
    return *certificates;
}

} // namespace httpsms
