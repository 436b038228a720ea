/*
 * Provides the steps around a downloaded installer: size and progress figures, a private folder,
 * an MD5 digest and an Ed25519 signature check. verify_signature loads the key, maps the file and
 * lets OpenSSL compare the two, and any failure on that path is thrown as SignatureError.
 * DownloadFolder owns the folder made by make_private_dir and deletes it with its contents unless
 * told to keep it. OpenSSL and stdio objects sit in unique_ptrs with the deleters below, so each
 * throw releases them.
 */
#include "helpers/update_install.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

#include "helpers/consts.h"
#include "helpers/update_http.h"
#include "vorpel_helpers/log.h"

namespace helpers::update_install {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t ED25519_SIGNATURE_SIZE = 64;

struct EvpPkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct EvpMdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The file's bytes, mapped read-only rather than copied, so a large installer is never held
// in memory as a whole (pure Ed25519 needs the whole message at once).
class MappedFile {
  public:
    explicit MappedFile(const fs::path& file) {
        // O_NOFOLLOW makes the open fail if the last path component is a symbolic link, and
        // O_CLOEXEC keeps the descriptor out of programs started later.
        fd_ = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) throw SignatureError("The installer " + file.string() + " cannot be read.");
        struct stat st {};
        // Asks the open descriptor rather than the path, so the answer is about the very file that
        // gets mapped. The descriptor is closed by hand because the destructor does not run when a
        // constructor throws.
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd_);
            throw SignatureError("The installer " + file.string() + " is not a regular file.");
        }
        size_ = static_cast<std::size_t>(st.st_size);
        // mmap rejects a length of 0, so an empty file stays unmapped and data() supplies a valid
        // pointer to a dummy byte instead.
        if (size_ > 0) {
            data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
            if (data_ == MAP_FAILED) {
                ::close(fd_);
                throw SignatureError("The installer " + file.string() + " cannot be read.");
            }
        }
    }
    ~MappedFile() {
        if (data_ != nullptr && data_ != MAP_FAILED) ::munmap(data_, size_);
        ::close(fd_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    const unsigned char* data() const {
        static const unsigned char empty = 0;
        return data_ != nullptr ? static_cast<const unsigned char*>(data_) : &empty;
    }
    std::size_t size() const { return size_; }

  private:
    int fd_ = -1;
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

std::unique_ptr<EVP_PKEY, EvpPkeyFree> read_public_key(const fs::path& pem) {
    std::unique_ptr<std::FILE, FileClose> f(std::fopen(pem.c_str(), "rb"));
    if (!f) {
        throw SignatureError("The update signer's public key " + pem.string() + " cannot be read.");
    }
    std::unique_ptr<EVP_PKEY, EvpPkeyFree> key(PEM_read_PUBKEY(f.get(), nullptr, nullptr, nullptr));
    // PEM_read_PUBKEY accepts other key types as well; they are turned away here, so
    // verify_signature works with Ed25519 alone.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        throw SignatureError("The update signer's public key " + pem.string() +
                             " is not an Ed25519 public key.");
    }
    return key;
}

}  // namespace

fs::path UPDATE_SIGNER_KEY() {
    return helpers::consts::APP_PATH() / helpers::consts::DIR_RESOURCES / "update_signer.pem";
}

// Converts a Content-Length to kB, rounded up: 1024 gives 1, 1025 gives 2, and 0 gives 0. Blanks
// around the number are accepted; an empty value, a sign or a decimal point throws.
std::uint64_t size_in_kb(std::string_view content_length) {
    const auto first = content_length.find_first_not_of(" \t");
    const auto last = content_length.find_last_not_of(" \t");
    const std::string_view digits = first == std::string_view::npos
                                        ? std::string_view{}
                                        : content_length.substr(first, last - first + 1);
    // Any number of up to 18 digits fits into 64 bits, so std::stoull below cannot overflow.
    const bool whole =
        !digits.empty() && digits.size() <= 18 &&
        std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); });
    if (!whole) {
        throw std::runtime_error("The installer's Content-Length '" + std::string(content_length) +
                                 "' is not a whole number");
    }
    const std::uint64_t bytes = std::stoull(std::string(digits));
    return bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
}

// Shows the piece count as kB, which holds only for pieces of 1024 bytes, the default of
// Download::read_body.
std::string progress_message(std::uint64_t pieces, std::uint64_t size_kb) {
    return std::to_string(pieces) + " kB / " + std::to_string(size_kb) + " kB";
}

int progress_maximum(std::uint64_t size_kb) {
    // At least 1, so the range is never empty for a size of 0, and at most INT_MAX, so the cast
    // keeps the value.
    return static_cast<int>(std::clamp<std::uint64_t>(size_kb, 1, INT_MAX));
}

// Stays at the maximum if more pieces arrive than were announced. `maximum` must not be negative,
// since it would turn into a huge unsigned number.
int progress_value(std::uint64_t pieces, int maximum) {
    return static_cast<int>(std::min<std::uint64_t>(pieces, static_cast<std::uint64_t>(maximum)));
}

std::string channel_of(std::string_view ver_url) {
    const auto at = ver_url.find("ch=");
    if (at == std::string_view::npos) {
        throw std::runtime_error("The update address '" + std::string(ver_url) +
                                 "' names no update channel");
    }
    const std::string_view rest = ver_url.substr(at + 3);
    // Cut first and decoded afterwards, so an encoded "&" stays part of the value: "ch=a%26b&x=1"
    // yields "a&b".
    return update_http::decode_query_value(rest.substr(0, rest.find('&')));
}

std::string md5_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("The file " + file.string() + " cannot be read");
    std::unique_ptr<EVP_MD_CTX, EvpMdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        throw std::runtime_error("The MD5 digest is not available");
    char buffer[1024];
    // The last, shorter read sets the fail state but still delivers bytes, which gcount reveals. A
    // file of 2500 bytes is digested as 1024, 1024 and 452.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        EVP_DigestUpdate(ctx.get(), buffer, static_cast<std::size_t>(in.gcount()));
        if (!in) break;
    }
    // Reaching the end of the file also sets the fail state, so only the bad state is taken as a
    // read error.
    if (in.bad()) throw std::runtime_error("The file " + file.string() + " cannot be read");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half of the byte first; the 16 digest bytes become 32 lower-case characters.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

void verify_signature(const fs::path& file, std::string_view signature,
                      const fs::path& public_key) {
    // The signature is expected as 64 raw bytes, not as hexadecimal or Base64 text.
    if (signature.size() != ED25519_SIGNATURE_SIZE) {
        throw SignatureError("The installer's signature is malformed.");
    }
    const auto key = read_public_key(public_key);
    const MappedFile bytes(file);
    std::unique_ptr<EVP_MD_CTX, EvpMdCtxFree> ctx(EVP_MD_CTX_new());
    // No digest is named because Ed25519 does its own hashing; OpenSSL requires null here.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        throw SignatureError("The installer's signature cannot be checked.");
    }
    const int ok =
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                         signature.size(), bytes.data(), bytes.size());
    // 0 means a mismatch and a negative value an error, so anything but 1 is refused.
    if (ok != 1) {
        throw SignatureError("The installer's signature does not match the update signer.");
    }
}

fs::path make_private_dir(const fs::path& parent) {
    // mkdtemp writes the chosen name over the six X characters, so it needs this writable copy,
    // which afterwards holds the path to return.
    std::string pattern = (parent / "ovu-update-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(
            errno, std::generic_category(),
            "A private folder for the installer cannot be made in " + parent.string());
    }
    // mkdtemp makes it 0700 already; say so explicitly in case of an unusual umask handling.
    fs::permissions(pattern, fs::perms::owner_all, fs::perm_options::replace);
    return pattern;
}

DownloadFolder::DownloadFolder(const fs::path& parent) : path_(make_private_dir(parent)) {}

DownloadFolder::~DownloadFolder() {
    if (keep_) return;
    std::error_code ec;
    // Reports trouble through `ec`, because an exception leaving a destructor would end the
    // program; a folder left behind is only logged.
    fs::remove_all(path_, ec);
    if (ec) {
        vorpel_helpers::log::get_logger().warning("The downloaded installer's folder " +
                                                  path_.string() +
                                                  " could not be removed: " + ec.message() + ".");
    }
}

// Replaces the whole mode with 0700, so group and others lose any access they had.
void make_executable(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec,
                    fs::perm_options::replace);
}

}  // namespace helpers::update_install
