// Helpers for the tests that run under Wine: registry values put back as they were, scratch folders that go away.
#pragma once

#include "core/HandlesWin32.h"

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessary::test {

// One registry value, remembered when the object is made and restored (or removed again) when it goes; the tests
// share their prefix with the install tests, which rely on the user's folders as the environment set them.
class TSavedRegValue {
public:
    TSavedRegValue(HKEY root, std::string key, std::string name)
        : FRoot(root), FKey(std::move(key)), FName(std::move(name)) {
        TRegKey k = Open();
        DWORD type = 0, size = 0;
        if (::RegQueryValueExA(k.Get(), FName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
            return;
        }
        std::vector<BYTE> data(size);
        if (::RegQueryValueExA(k.Get(), FName.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
            FSaved = Saved{type, std::move(data)};
        }
    }
    ~TSavedRegValue() {
        TRegKey k = Open();
        if (FSaved) {
            ::RegSetValueExA(k.Get(), FName.c_str(), 0, FSaved->type, FSaved->data.data(),
                             static_cast<DWORD>(FSaved->data.size()));
        } else {
            ::RegDeleteValueA(k.Get(), FName.c_str());
        }
    }
    TSavedRegValue(const TSavedRegValue&) = delete;
    TSavedRegValue& operator=(const TSavedRegValue&) = delete;

    void SetString(const std::string& text, DWORD type = REG_SZ) { SetRaw(type, text.c_str(), text.size() + 1); }
    void SetDword(DWORD value) { SetRaw(REG_DWORD, &value, sizeof value); }
    void SetRaw(DWORD type, const void* data, std::size_t size) {
        TRegKey k = Open();
        if (::RegSetValueExA(k.Get(), FName.c_str(), 0, type, static_cast<const BYTE*>(data),
                             static_cast<DWORD>(size)) != ERROR_SUCCESS) {
            throw std::runtime_error("cannot set registry value " + FName);
        }
    }
    void Delete() {
        TRegKey k = Open();
        ::RegDeleteValueA(k.Get(), FName.c_str());
    }

private:
    TRegKey Open() const {
        TRegKey k;
        if (::RegCreateKeyExA(FRoot, FKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.Receive(), nullptr) !=
            ERROR_SUCCESS) {
            throw std::runtime_error("cannot open registry key " + FKey);
        }
        return k;
    }
    struct Saved {
        DWORD type;
        std::vector<BYTE> data;
    };
    HKEY FRoot;
    std::string FKey, FName;
    std::optional<Saved> FSaved;
};

inline void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((path + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        TFindHandle owner(find);
        do {
            const std::string name = data.cFileName;
            if (name == "." || name == "..") {
                continue;
            }
            const std::string child = path + "\\" + name;
            ::SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                ::DeleteFileA(child.c_str());
            }
        } while (::FindNextFileA(find, &data));
    }
    ::RemoveDirectoryA(path.c_str());
}

// A fresh folder in the temporary folder, removed with all it holds at the end. Path() has no trailing backslash.
class TScratchFolder {
public:
    TScratchFolder() {
        char temp[MAX_PATH + 1] = {};
        ::GetTempPathA(sizeof temp, temp);
        for (unsigned i = ::GetTickCount();; ++i) {
            FPath = std::string(temp) + "tessary-w32-" + std::to_string(i);
            if (::CreateDirectoryA(FPath.c_str(), nullptr)) {
                break;
            }
            if (::GetLastError() != ERROR_ALREADY_EXISTS) {
                throw std::runtime_error("cannot create " + FPath);
            }
        }
    }
    ~TScratchFolder() { RemoveTree(FPath); }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    const std::string& Path() const { return FPath; }
    std::string operator/(const std::string& name) const { return FPath + "\\" + name; }

    // Creates the folders of a relative path ("a\\b") below this one.
    std::string Folder(const std::string& relative) const {
        std::string path = FPath;
        std::size_t start = 0;
        while (start <= relative.size()) {
            std::size_t end = relative.find('\\', start);
            if (end == std::string::npos) {
                end = relative.size();
            }
            path += '\\';
            path.append(relative, start, end - start);
            ::CreateDirectoryA(path.c_str(), nullptr);
            start = end + 1;
        }
        return path;
    }
    std::string File(const std::string& relative, const std::string& content = "x") const {
        const std::string path = FPath + "\\" + relative;
        TFileHandle file(
            ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            throw std::runtime_error("cannot create " + path);
        }
        DWORD written = 0;
        ::WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        return path;
    }

private:
    std::string FPath;
};

// The system's text for an error code as the core quotes it: no line break or full stop at the end.
inline std::string SystemText(DWORD code) {
    char buffer[1024] = {};
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                               sizeof buffer, nullptr);
    std::string text(buffer, n);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

} // namespace tessary::test
