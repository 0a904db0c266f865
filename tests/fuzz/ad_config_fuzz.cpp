// A cross-promotion configuration with any bytes at all: reading it must refuse or take it whole, and
// whatever it says must lead to a bounded choice and to picture addresses that stay in our folder.
#include <string>

#include "store/ad_message.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tt::fuzz::Prepare();
    tt::AdMessage m;
    std::string error;
    if (!tt::ad::Read(std::string(tt::fuzz::Bytes(data, size)), m, error)) return 0;
    for (tt::StoreFamily family : {tt::StoreFamily::Google, tt::StoreFamily::Amazon, tt::StoreFamily::Huawei,
                                   tt::StoreFamily::Apple}) {
        auto list = tt::ad::RandomPick(tt::ad::RandomCandidates(m, family, 1001), tt::ad::FamilyMaxNum(m, family));
        if (list.size() > m.ADItemMessages.size()) __builtin_trap();
        (void)tt::ad::FixedFeatured(tt::ad::FamilyList(m, family), 1001);
    }
    for (const tt::AdItemMessage& item : m.ADItemMessages) {
        auto address = tt::ad::PictureAddress("https://promo.brambly.example/ad/", item.BigAdTexNameEn, ".jpg");
        if (address && address->find("/..") != std::string::npos) __builtin_trap();
    }
    return 0;
}
