// class_a/security/CBlowfish.h
#pragma once
#include "class_a/standard/CHexStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

/// The Blowfish block cipher (64-bit blocks, 16 rounds) in CBC or 64-bit CFB mode, with the
/// key file of raw random bytes. Every buffer operation chains from the zero vector, so
/// chaining runs within one call only. One instance per user; not for two threads at once.
class CBlowfish {
public:
    /// Chaining modes; any other value leaves the data as it is.
    enum Mode : int { CBC = 1, CFB = 2 };

    /// Bytes of key that the schedule uses; longer keys are cut.
    static constexpr uint64_t kMaxKeyLength = 56;
    /// Bytes of subkeys the key is repeated over (18 words): two keys whose repetitions agree
    /// on them are one key.
    static constexpr uint64_t kScheduleBytes = 72;
    /// Size of the key files the framework creates.
    static constexpr uint64_t kKeyFileSize = 1024;

    CBlowfish();
    CBlowfish(const CBlowfish& other) = default;
    CBlowfish& operator=(const CBlowfish& other) = default;
    /// Wipes the subkeys.
    ~CBlowfish();

    /// Runs the key schedule over 1 to 56 bytes (more are ignored).
    void init(const unsigned char* key, uint64_t length);
    void init(const CHexStore& key);
    /// Whether a key schedule has run; the buffer operations refuse to work before.
    bool isKeyed() const { return _keyed; }

    /// In place; the length must be a non-zero multiple of 8 and the cipher keyed.
    void encrypt(unsigned char* buffer, uint64_t length, int mode);
    void decrypt(unsigned char* buffer, uint64_t length, int mode);
    /// From the source into the destination, which may be the source itself.
    void encryptTo(const unsigned char* source, unsigned char* destination, uint64_t length,
                   int mode);
    void decryptTo(const unsigned char* source, unsigned char* destination, uint64_t length,
                   int mode);
    /// In place, each 8-byte block on its own as one CBC call a block would do it, so that a
    /// reader can decipher whatever whole blocks it has; the same length rules.
    void encryptBlocks(unsigned char* buffer, uint64_t length);
    void decryptBlocks(unsigned char* buffer, uint64_t length);

    /// The text up to its first zero byte, zero-padded to whole blocks (at least one zero byte),
    /// encrypted in CBC mode.
    void encrypt_string(const std::string& text, CHexStore& out);
    /// The bytes before the first zero byte of the decrypted store; an empty store gives "".
    void decrypt_string(CHexStore store, std::string& out);

    /// Fills the buffer from the system's random source and stores it as directory "/" file,
    /// readable by the owner only. Nothing happens when anything exists at that path already.
    void create_key_file(std::string directory, std::string fileName,
                         std::vector<unsigned char>& key);
    void create_key_file(std::string directory, std::string fileName);
    /// Keys the cipher with the first keyLength bytes of the key file, which must be a regular
    /// file, not a link.
    void init_from_file(std::string directory, std::string fileName, uint32_t keyLength);
    /// Throws unless the key file is a regular file (not a link) of kKeyFileSize bytes that
    /// only its owner may read or write ("Cannot use blowfish key file '%1'.").
    static void check_key_file(std::string directory, std::string fileName);

private:
    void _encryptBlock(uint32_t& left, uint32_t& right) const;
    void _encryptBuffer(const unsigned char* source, unsigned char* destination, uint64_t length,
                        int mode);
    void _decryptBuffer(const unsigned char* source, unsigned char* destination, uint64_t length,
                        int mode);
    /// Throws the message unless the length is a non-zero multiple of 8 and the cipher keyed.
    void _check(uint64_t length, const char* message, const char* method) const;

    unsigned char _initialVector[8] = {};
    uint32_t _p[18] = {};
    uint32_t _s[4][256] = {};
    bool _keyed = false;
};

} // namespace qel
