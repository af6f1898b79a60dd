// class_a/extended/tests/CMasterControllerAdminPasswordTest.cpp
#include "class_a/extended/CMasterController.h"

#include "class_a/extended/tests/support/TestController.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using qel::CBlowfish;
using qel::CException;
using qel::CHexStore;
using namespace qel::test;

namespace {

// Each test gets its own key folder and controller, so no key file or setting carries over. A test
// must create the key file before it calls stored(), which reads it.
class CMasterControllerAdminPassword : public ::testing::Test {
protected:
    // The stored form: the hexadecimal text of the password encrypted with the key file's key.
    std::string stored(const std::string& password, const std::string& file = "private_key.bin") {
        CBlowfish cipher;
        cipher.init_from_file(folder.path(), file, 1024);
        // Starts empty and writes its bytes with "-" between them, the form the password setting
        // is read in.
        CHexStore out(uint64_t(0), std::string("-"));
        cipher.encrypt_string(password, out);
        return out.string();
    }

    TempFolder folder;
    TestController controller;
};

TEST_F(CMasterControllerAdminPassword, DecryptsTheStoredPasswordWithTheKeyFile) {
    // Neither a key file name nor a key folder is configured here, so the name falls back to
    // private_key.bin and the folder to the storage path.
    CBlowfish().create_key_file(folder.path(), "private_key.bin");
    controller.settings().set("system.storage.path", folder.path());
    controller.settings().set("rconsole.password", stored("s3cret admin"));
    EXPECT_EQ(controller.adminPassword(), "s3cret admin");
    EXPECT_GE(controller.beforeReads, 4);
}

// With both key settings given, no storage path is needed. The file has another name than the
// default, so the password can be read only if the setting is followed.
TEST_F(CMasterControllerAdminPassword, KeyFileNameAndFolderComeFromTheConfiguration) {
    CBlowfish().create_key_file(folder.path(), "console.key");
    controller.settings().set("rconsole.private_key_file", "console.key");
    controller.settings().set("rconsole.private_key_path", folder.path());
    controller.settings().set("rconsole.password", stored("p", "console.key"));
    EXPECT_EQ(controller.adminPassword(), "p");
}

// A missing setting, an empty one and an encrypted empty password all give a single blank and not
// an empty string, so a caller cannot tell the three apart by the result.
TEST_F(CMasterControllerAdminPassword, NoPasswordGivesABlankAfterReadingTheKey) {
    CBlowfish().create_key_file(folder.path(), "private_key.bin");
    controller.settings().set("rconsole.private_key_path", folder.path());
    EXPECT_EQ(controller.adminPassword(), " ");
    controller.settings().set("rconsole.password", "");
    EXPECT_EQ(controller.adminPassword(), " ");
    controller.settings().set("rconsole.password", stored(""));
    EXPECT_EQ(controller.adminPassword(), " ") << "an encrypted empty password";
}

// No password is set either, yet the call fails instead of returning the blank: the key is read
// before the password is looked at.
TEST_F(CMasterControllerAdminPassword, MissingKeyFileFailsFirst) {
    controller.settings().set("rconsole.private_key_path", folder.path());
    CException e =
        expectFailure([&] { controller.adminPassword(); },
                      "Cannot open blowfish key file '" + folder.file("private_key.bin") + "'.",
                      CException::systemErrorText(ENOENT));
    // The cipher's own exception comes through, with its module unchanged.
    EXPECT_EQ(e.module(), "security");
}

TEST_F(CMasterControllerAdminPassword, StoredTextOfPartialBlocksFailsInTheDecryption) {
    CBlowfish().create_key_file(folder.path(), "private_key.bin");
    controller.settings().set("rconsole.private_key_path", folder.path());
    // Twelve bytes are one whole Blowfish block of eight and half of another. The key file is
    // valid, so the failure can come only from the decryption.
    controller.settings().set("rconsole.password", "00-01-02-03-04-05-06-07-08-09-0a-0b");
    expectFailure([&] { controller.adminPassword(); }, "Cannot decipher blowfish buffer.",
                  "Invalid buffer length.");
}

} // namespace
