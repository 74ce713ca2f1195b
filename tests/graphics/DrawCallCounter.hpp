/*
 * The constructor finds the import table entry, saves the address in it and puts counting there;
 * counting adds to a shared total and forwards to the saved function, and the destructor puts the
 * address back. The total and the forwarding address are static, so only one counter may live at a
 * time: a second would save counting itself as the original and make it call itself without end.
 */
#pragma once

// Counts the program's calls of glDrawArrays, library code included, by
// putting a counting function in the entry of the program's import table
// while a counter lives. The library's code is the production code: nothing
// in it knows it is counted.
#include "graphics/OpenGL.hpp"

#include <cstring>

namespace hxtest
{

class DrawCallCounter
{
public:
    DrawCallCounter() : slot(findSlot())
    {
        if (slot)
        {
            original = reinterpret_cast<DrawArrays>(*slot);
            write(reinterpret_cast<ULONG_PTR>(&counting));
        }
        calls() = 0;
    }

    ~DrawCallCounter()
    {
        if (slot)
            write(reinterpret_cast<ULONG_PTR>(original));
    }

    DrawCallCounter(const DrawCallCounter&) = delete;
    DrawCallCounter& operator=(const DrawCallCounter&) = delete;

    // Check this before relying on a count: with no entry found nothing is replaced, and take
    // returns 0 whatever is drawn.
    bool installed() const { return slot != nullptr; }

    // Calls since the last read.
    int take()
    {
        const int counted = calls();
        calls() = 0;
        return counted;
    }

private:
    using DrawArrays = void(APIENTRY*)(GLenum, GLint, GLsizei);

    static int& calls()
    {
        static int value = 0;
        return value;
    }

    // Static because counting is called as a plain OpenGL function and has no object to read
    // original from.
    static DrawArrays& target()
    {
        static DrawArrays value = nullptr;
        return value;
    }

    static void APIENTRY counting(GLenum mode, GLint first, GLsizei count)
    {
        ++calls();
        target()(mode, first, count);
    }

    // Walks the import descriptors of the executable itself, not of its DLLs. The name and address
    // tables run in parallel, so the index of the matching name gives the address entry to
    // replace.
    static ULONG_PTR* findSlot()
    {
        auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             entry->Name; ++entry)
        {
            if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), "opengl32.dll") != 0)
                continue;
            auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
            auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++addresses)
            {
                // An import by ordinal holds a number here, not the offset of a name to compare.
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                    continue;
                const auto* byName =
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "glDrawArrays") == 0)
                    return reinterpret_cast<ULONG_PTR*>(&addresses->u1.Function);
            }
        }
        return nullptr;
    }

    void write(ULONG_PTR value)
    {
        // Receives the page's old protection, which the second VirtualProtect call restores.
        DWORD protection = 0;
        VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
        *slot = value;
        VirtualProtect(slot, sizeof *slot, protection, &protection);
        target() = original;
    }

    ULONG_PTR* slot;
    DrawArrays original = nullptr;
};

} // namespace hxtest
