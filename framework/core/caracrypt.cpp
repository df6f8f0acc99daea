#include "caracrypt.h"

#include <cstring>
#include <vector>

namespace {
constexpr uint32_t SeedA = 0x07632FEA;
constexpr uint32_t SeedB = 0x3670DDC5;
constexpr uint32_t SeedC = 0xDBD31405;
constexpr size_t KeyLength = 12;

// Assembled at run time so that it does not sit in the binary as one string.
const char* defaultKey()
{
    static char key[KeyLength + 1] = {0};
    if (!key[0]) {
        const char parts[] = {'q', 'u', 'i', 'l', 'l', 'o', 'n', '-', 'k', 'e', 'y', 's'};
        std::memcpy(key, parts, KeyLength);
    }
    return key;
}

uint32_t signedByte(char c)
{
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
}
} // namespace

CARACrypt::CARACrypt()
    : m_registerA(SeedA)
    , m_registerB(SeedB)
    , m_registerC(SeedC)
    , m_feedbackA(0x04348110)
    , m_feedbackB(0x39766651)
    , m_feedbackC(0x47925967)
    , m_andA(0x7FFFFFFF)
    , m_andB(0x3FFFFFFF)
    , m_andC(0x0FFFFFFF)
    , m_orA(0x80000000)
    , m_orB(0xC0000000)
    , m_orC(0xF0000000)
{
}

CARACrypt::~CARACrypt() = default;

void CARACrypt::transformText(const char* key, char* text)
{
    loadKey(key);
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        transformByte(c);
        text[i] = static_cast<char>(c);
    }
}

void CARACrypt::loadKey(const char* key)
{
    m_key = key;
    const char* source = key ? key : defaultKey();
    const size_t length = std::strlen(source);
    // An empty key cannot be stretched to twelve characters; it loads the
    // registers from zeros and so falls back to the seeds below.
    std::vector<char> copy(length + 20 + KeyLength, 0);
    std::memcpy(copy.data(), source, length);
    size_t size = length;
    if (size > 0) {
        for (size_t i = 0; size < KeyLength; ++i)
            copy[size++] = copy[i];
    }

    for (int i = 0; i < 4; ++i) {
        m_registerA = (m_registerA << 8) | signedByte(copy[i]);
        m_registerB = (m_registerB << 8) | signedByte(copy[i + 4]);
        m_registerC = (m_registerC << 8) | signedByte(copy[i + 8]);
    }
    if (m_registerA == 0)
        m_registerA = SeedA;
    if (m_registerB == 0)
        m_registerB = SeedB;
    if (m_registerC == 0)
        m_registerC = SeedC;
}

const char* CARACrypt::currentKey() const
{
    return m_key;
}

void CARACrypt::transformByte(unsigned char& c)
{
    uint32_t bitB = m_registerB & 1;
    uint32_t bitC = m_registerC & 1;
    uint32_t k = 0;
    for (int i = 0; i < 8; ++i) {
        if (m_registerA & 1) {
            m_registerA = ((m_registerA ^ m_feedbackA) >> 1) | m_orA;
            if (m_registerB & 1) {
                m_registerB = ((m_registerB ^ m_feedbackB) >> 1) | m_orB;
                bitB = 1;
            } else {
                m_registerB = (m_registerB >> 1) & m_andB;
                bitB = 0;
            }
        } else {
            m_registerA = (m_registerA >> 1) & m_andA;
            if (m_registerC & 1) {
                m_registerC = ((m_registerC ^ m_feedbackC) >> 1) | m_orC;
                bitC = 1;
            } else {
                m_registerC = (m_registerC >> 1) & m_andC;
                bitC = 0;
            }
        }
        k = ((k << 1) | (bitB ^ bitC)) & 0xFF;
    }
    const unsigned char d = static_cast<unsigned char>(c ^ k);
    // A byte equal to its keystream byte stays as it is, so no scrambled byte
    // is ever zero and the text keeps its terminator.
    if (d != 0)
        c = d;
}
