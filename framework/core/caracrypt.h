#pragma once

#include <cstdint>

// A small byte stream cipher: three 32-bit shift registers loaded from a key
// give one keystream byte per text byte, XORed in. The same call with the same
// key scrambles and unscrambles. It keeps saved passwords out of plain sight;
// it is obfuscation, not protection against someone who has this code.
class CARACrypt
{
public:
    CARACrypt();
    virtual ~CARACrypt();

    // Loads the key, then transforms the NUL-terminated text in place.
    virtual void transformText(const char* key, char* text);
    // Loads the registers from the key; null selects the built-in key.
    virtual void loadKey(const char* key);
    virtual const char* currentKey() const;
    virtual void transformByte(unsigned char& c);

private:
    const char* m_key = nullptr;
    uint32_t m_registerA;
    uint32_t m_registerB;
    uint32_t m_registerC;
    uint32_t m_feedbackA;
    uint32_t m_feedbackB;
    uint32_t m_feedbackC;
    uint32_t m_andA;
    uint32_t m_andB;
    uint32_t m_andC;
    uint32_t m_orA;
    uint32_t m_orB;
    uint32_t m_orC;
};
