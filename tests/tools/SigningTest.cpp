// A generated installer signed as authors sign them (openssl for a throw-away certificate, osslsigncode to sign):
// the signature verifies, and every reader still finds the package in front of the certificates.
#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/ProjectUnit.h"
#include "installer/StartUp.h"

#include "BuilderFixture.h"
#include "support/MinimalPe.h"
#include "support/Process.h"

#include <cstdlib>
#include <sstream>

using namespace tessary;
using namespace tessary::test;

namespace {
const std::string BuilderProgram = std::string(TESSARY_BINARY_DIR) + "/tools/builder/tessary-build";

// A program found on PATH, as a shell would find it; empty when there is none.
std::string OnPath(const std::string& name) {
    // getenv gives null when PATH is not set, and a stream cannot be built from that. The empty
    // text takes its place, so the loop runs no round and the result is empty.
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry, as between two colons, is skipped: joined with the name it would look in
        // the root folder. The first match wins, so the order of PATH decides.
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) {
            return folder + "/" + name;
        }
    }
    return {};
}
} // namespace

// Each test gets a freshly built installer and a signed copy beside it. The unsigned file is kept
// because the tests compare sizes with it and take byte offsets from it.
class Signing : public BuilderFixture {
protected:
    std::string openssl = OnPath("openssl");
    std::string osslsigncode = OnPath("osslsigncode");
    std::string installer = dir / "Sea Setup.exe";
    std::string signedInstaller = dir / "Sea Setup signed.exe";
    std::string certificate = dir / "cert.pem";

    // The steps depend on each other: the stub and the project file must exist before the builder
    // runs, and the certificate and its key before the signing. A missing tool is a fatal failure
    // here, so the test body does not run.
    void SetUp() override {
        BuilderFixture::SetUp();
        // make test installs both; their absence is a broken set-up, not a reason to pass.
        ASSERT_FALSE(openssl.empty()) << "openssl is not installed (scripts/deps.sh signing)";
        ASSERT_FALSE(osslsigncode.empty()) << "osslsigncode is not installed (scripts/deps.sh signing)";
        stub = MinimalPe(); // a real PE layout, which the signing tool needs
        WriteFileText(dir / "installer.dat", stub);

        TProject p(temp / "work");
        p.FlashFiles.Add(dir / "sea.swf");
        p.FileTitle = "Sea";
        p.OutputFile = installer;
        p.SaveToFile(dir / "sea.qvtx");
        Expect({BuilderProgram, dir / "sea.qvtx", "--stub", dir / "installer.dat", "--data", dir.Path()});

        // The certificate signs itself, so the same file can later serve as the trusted root for
        // the verify command. It is marked for code signing, and -nodes leaves the key without a
        // passphrase, so the signing tool has nothing to ask for.
        Expect({openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir / "key.pem", "-out",
                certificate, "-days", "2", "-subj", "/CN=Tessary signing test", "-addext",
                "extendedKeyUsage=codeSigning"});
        Expect({osslsigncode, "sign", "-certs", certificate, "-key", dir / "key.pem", "-n", "Sea", "-in", installer,
                "-out", signedInstaller});
    }

    // Runs a program and compares its exit code without ending the test, so the caller can still
    // look at the output. The failure message reads args[0] and args[1], so pass at least two.
    // TMPDIR points into the fixture's folder, where files left behind can be noticed.
    ProcessResult Expect(const std::vector<std::string>& args, int exitCode = 0) {
        ProcessResult r = RunProcess(args, {"TMPDIR=" + temp.Path()});
        EXPECT_EQ(r.exitCode, exitCode) << args[0] << " " << args[1] << "\n" << r.out << r.err;
        return r;
    }
};

TEST_F(Signing, SignedInstallerVerifiesListsAndLoads) {
    const std::string unsignedBytes = ReadFileText(installer);
    const std::string signedBytes = ReadFileText(signedInstaller);
    ASSERT_GT(signedBytes.size(), unsignedBytes.size() + 100); // the certificate table was appended

    ProcessResult verify = Expect({osslsigncode, "verify", "-CAfile", certificate, "-in", signedInstaller});
    EXPECT_NE(verify.out.find("Signature verification: ok"), std::string::npos) << verify.out;

    // The listing is run on both files: the entry count must agree and the Signed line must
    // differ, which shows that the signature does not change what is found in the package.
    ProcessResult list = Expect({BuilderProgram, "--list", signedInstaller});
    EXPECT_NE(list.out.find("installer, 3 entries\nSigned: yes\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("FileTitle=Sea"), std::string::npos) << list.out;
    ProcessResult plain = Expect({BuilderProgram, "--list", installer});
    EXPECT_NE(plain.out.find("installer, 3 entries\nSigned: no\n"), std::string::npos) << plain.out;

    // The installer's own start reads the signed file as it reads the unsigned one.
    TDecompileStream package;
    TProject project(temp / "work");
    Check(LoadInstallerPackage(signedInstaller, temp.Path() + "/", package, project));
    EXPECT_EQ(project.FileTitle, "Sea");
    ASSERT_EQ(package.Count(), 3);
    // Streams count from 0, so index 2 is the last of the three entries. Its bytes must equal the
    // movie that went into the project.
    EXPECT_EQ(Check(package.GetStream(2, true))->AsString(), movie);
    // Neither the programs run with this TMPDIR nor the load above may leave a file behind.
    EXPECT_TRUE(temp.List().empty());
}

// Flips one byte of the signed file at a time and expects both the command line listing and the
// installer's own loader to refuse it.
TEST_F(Signing, SignedInstallerWithADamagedPackageStillFails) {
    const std::string signedBytes = ReadFileText(signedInstaller);
    const std::string unsignedBytes = ReadFileText(installer);
    struct Damage {
        const char* name;
        std::size_t at; // the byte flipped
        std::string message;
    };
    // Offsets count back from the end of the unsigned file: the first lies 4 + 3 * 8 + 10 = 38
    // bytes before it, the second 3 bytes before it. Counted from the end of the signed file they
    // would fall among the certificate data instead.
    const Damage damages[] = {
        {"inside the movie's compressed bytes", unsignedBytes.size() - 4 - 3 * 8 - 10, "Error"},
        {"in the trailer's count", unsignedBytes.size() - 3, "is signed, but its package is missing or damaged"},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        // Starts from the intact bytes in each round, so the damage of one row does not carry over
        // to the next.
        std::string damaged = signedBytes;
        // XOR with a value other than zero changes the byte whatever it held before.
        damaged[d.at] ^= 0x5A;
        WriteFileText(dir / "damaged.exe", damaged);
        ProcessResult r = Expect({BuilderProgram, "--list", dir / "damaged.exe"}, 1);
        EXPECT_NE(r.err.find(d.message), std::string::npos) << r.err;

        TDecompileStream package;
        TProject project(temp / "work");
        // Either call may throw: damage to the movie's bytes may show up only when the stream is
        // read, not when the package is loaded. An exception of an unrelated type still fails the
        // test.
        EXPECT_THROW(
            {
                Check(LoadInstallerPackage(dir / "damaged.exe", temp.Path() + "/", package, project));
                Check(package.GetStream(2, true));
            },
            Exception);
    }
}
