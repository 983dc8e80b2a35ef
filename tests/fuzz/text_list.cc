// Text list and text files: the input is a text file listed by a fixed text list; an
// input holding a zero byte is split there into the text list (first) and the text file.

#include <cstring>
#include <string>

#include "media/TextDatabase.h"
#include "ResourceFuzzSupport.h"

namespace {
const char kFixedList[] =
    "<FilesToLoadList><TextList><File>data/a.xml</File><File>data/a.xml</File></TextList></FilesToLoadList>";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStdout();
    ::mkdir((fuzz::ScratchDir() + "/data").c_str(), 0700);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string base = fuzz::ScratchDir() + "/";
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const uint8_t* list = reinterpret_cast<const uint8_t*>(kFixedList);
    size_t listSize = sizeof kFixedList - 1;
    const uint8_t* text = data;
    size_t textSize = size;
    if (zero) {
        list = data;
        listSize = static_cast<size_t>(zero - data);
        text = zero + 1;
        textSize = size - listSize - 1;
        if (fuzz::NamesSystemFiles(list, listSize)) return 0;
    }
    if (!fuzz::WriteFile(base + "data/textlist.xml", list, listSize)) return 0;
    if (!fuzz::WriteFile(base + "data/a.xml", text, textSize)) return 0;
    Core::LoadTextList(base);
    Core::GetTextById(L"UI.WinMinigame");
    Core::GetTextEntryById(L"a.b");
    return 0;
}
