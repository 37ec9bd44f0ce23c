#include "document/Outcome.h"

#include "classlib/Internet.h"
#include "classlib/String.h"

namespace {

// Why a file cannot be read: the system's reason, or that it is a folder.
std::wstring UnreadableReason(const Outcome &outcome) {
    return outcome.systemError ? SystemErrorText(outcome.systemError) : std::wstring(L"it is a folder");
}

// The images a file left out, in words: "48x48 at 32 bits, 16x16 at 24 bits".
std::wstring FormatsText(const std::vector<IconFormat> &formats) {
    std::wstring text;
    for (const IconFormat &f : formats)
        text += (text.empty() ? L"" : L", ") +
                std::wstring(CString::Formatted(L"%dx%d at %d bits", f.width, f.height, f.colorBits));
    return text;
}

constexpr wchar_t kIcnsHolds[] = L"32-bit images of 16, 32, 64, 128, 256, 512 or 1024 pixels square";

std::wstring WindowText(const Outcome &o) {
    switch (o.problem) {
    case Problem::None:
        if (o.leftOut.empty()) return {};
        return CString::Formatted(L"Saved\n%s\nwithout the images an .icns file cannot hold: %s.\nIt holds %s.",
                                  o.path.c_str(), FormatsText(o.leftOut).c_str(), kIcnsHolds);
    case Problem::TooLargeForIco:
        return CString::Formatted(L"An .ico file cannot hold the %dx%d image at %d bits: its sides are at most 256 "
                                  L"pixels.\nNothing was saved. An .icns file or Export PNGs... can hold it.",
                                  o.format.width, o.format.height, o.format.colorBits);
    case Problem::NoIcnsImage:
        return CString::Formatted(L"An .icns file holds %s, and none is chosen.\nNothing was saved.", kIcnsHolds);
    case Problem::ExportFilesExist:
        return CString::Formatted(L"%s\nalready exists. Nothing was exported.", o.path.c_str());
    case Problem::PictureTooLarge:
        return CString::Formatted(L"Cannot open\n%s\nbecause %s.", o.path.c_str(),
                                  DescribePictureTooLarge(o.pictureSize).c_str());
    case Problem::ImageNotBuilt:
        return CString::Formatted(L"The %dx%d image at %d bits could not be built: %s.\nNothing was saved.%s",
                                  o.format.width, o.format.height, o.format.colorBits, BuildFailureText(o.failure),
                                  o.failure == BuildFailure::TooLarge ? L" Delete that format and try again." : L"");
    case Problem::NotWritten:
        return CString::Formatted(L"The icon could not be saved to\n%s\n\n%s", o.path.c_str(), o.detail.c_str());
    case Problem::NotAPictureOrModule:
        return CString::Formatted(L"Cannot open\n%s\nbecause it is neither a picture nor a module Glyphmint can read.",
                                  o.path.c_str());
    case Problem::UrlNotParsed: return L"Error URL format!";
    case Problem::UrlSchemeRefused:
        return CString::Formatted(L"Cannot download\n%s\nbecause only http and https addresses are downloaded.",
                                  o.path.c_str());
    case Problem::UrlNameRefused:
        return CString::Formatted(L"Cannot download\n%s\nbecause %s.", o.path.c_str(), o.detail.c_str());
    case Problem::DownloadNotCreated:
    case Problem::DownloadNotWritten:
        return CString::Formatted(L"Cannot download\n%s\nbecause the file \"%s\" cannot be %s: %s", o.path.c_str(),
                                  o.detail.c_str(), o.problem == Problem::DownloadNotCreated ? L"created" : L"written",
                                  SystemErrorText(o.systemError).c_str());
    case Problem::RequestNotSent: return L"Send request failed!";
    case Problem::PageNotFound: return L"Not found(404) has been returned!";
    case Problem::ServerRefused:
        return CString::Formatted(L"Cannot download\n%s\nbecause the server answered %s.", o.path.c_str(),
                                  o.detail.c_str());
    case Problem::DownloadCutShort: return L"Recv data has failed";
    case Problem::ClipboardEmpty: return L"The clipboard is empty!";
    case Problem::ClipboardNotCopied:
        return CString::Formatted(L"The bitmap on the clipboard cannot be copied: %s",
                                  SystemErrorText(o.systemError).c_str());
    case Problem::CaptureNotSaved:
        return CString::Formatted(L"The screen capture could not be saved as\n%s\n%s", o.path.c_str(),
                                  SystemErrorText(o.systemError).c_str());
    // Another program holding the clipboard is no error worth a message.
    case Problem::ClipboardBusy:
    default: return {};
    }
}

std::wstring CommandLineText(const Outcome &o) {
    const wchar_t *path = o.path.c_str();
    switch (o.problem) {
    case Problem::None:
        if (o.leftOut.empty()) return {};
        return CString::Formatted(L"\"%s\" was written without the images an .icns file cannot hold: %s (it holds %s)",
                                  path, FormatsText(o.leftOut).c_str(), kIcnsHolds);
    case Problem::NoPath: return {};
    case Problem::TooLargeForIco:
        return CString::Formatted(L"cannot write \"%s\": an .ico file holds images of at most 256x256 pixels, not the "
                                  L"%dx%d image at %d bits; nothing was written (.icns, --png-dir and --store-assets "
                                  L"hold it)",
                                  path, o.format.width, o.format.height, o.format.colorBits);
    case Problem::NoIcnsImage:
        return CString::Formatted(L"cannot write \"%s\": an .icns file holds %s, and none was given; nothing was "
                                  L"written",
                                  path, kIcnsHolds);
    case Problem::ExportFilesExist:
        return CString::Formatted(L"\"%s\" already exists%s; nothing was written (--force replaces them)", path,
                                  o.detail.empty() || o.detail == L"0"
                                      ? L""
                                      : (L", and " + o.detail + L" more of the files to write").c_str());
    case Problem::PictureUnreadable:
        return CString::Formatted(L"cannot read the picture \"%s\": %s", path, UnreadableReason(o).c_str());
    case Problem::PictureNotDecoded:
        return CString::Formatted(L"cannot read the picture \"%s\": %s", path,
                                  o.outOfMemory ? L"there is not enough memory to hold it"
                                                : L"it is not a jpg, bmp, gif, png, tif or ico picture that can be decoded");
    case Problem::PictureTooLarge:
        return CString::Formatted(L"cannot read the picture \"%s\": %s", path,
                                  DescribePictureTooLarge(o.pictureSize).c_str());
    case Problem::ImageNotBuilt:
        return CString::Formatted(L"cannot build the %dx%d image at %d bits: %s; nothing was written", o.format.width,
                                  o.format.height, o.format.colorBits, BuildFailureText(o.failure));
    case Problem::NothingToWrite: return L"the groups given hold no image; nothing was written";
    case Problem::NotWritten: return CString::Formatted(L"cannot write \"%s\": %s", path, o.detail.c_str());
    case Problem::NotSentToOutput:
        return CString::Formatted(L"cannot write the icon to standard output: %s", o.detail.c_str());
    case Problem::ModuleUnreadable:
        return CString::Formatted(L"cannot read the module \"%s\": %s", path, UnreadableReason(o).c_str());
    case Problem::NotAModule:
        return CString::Formatted(
            L"cannot read the module \"%s\": it is not an exe, dll or ocx module that can be read", path);
    case Problem::GroupMissing:
        return CString::Formatted(
            L"the module \"%s\" has no group \"%s\" (--list shows its groups); nothing was written", path,
            o.group.c_str());
    case Problem::NotAPictureOrModule:
        return CString::Formatted(L"cannot open \"%s\": it is neither a picture nor a module that can be read", path);
    case Problem::IconUnreadable:
        return CString::Formatted(L"cannot check \"%s\": %s", path, UnreadableReason(o).c_str());
    case Problem::NotAnIcon:
        return CString::Formatted(L"cannot check \"%s\": it is no icon file, or none of its images can be read",
                                  path);
    case Problem::GroupDamaged:
        return CString::Formatted(
            L"cannot read the group \"%s\" of \"%s\": it or one of its images is damaged; nothing was written",
            o.group.c_str(), path);
    case Problem::UrlNotParsed:
        return CString::Formatted(L"cannot download \"%s\": it is no web address, such as https://example.com/logo.png",
                                  path);
    case Problem::UrlSchemeRefused:
        return CString::Formatted(L"cannot download \"%s\": only http and https addresses are downloaded", path);
    case Problem::UrlNameRefused: return CString::Formatted(L"cannot download \"%s\": %s", path, o.detail.c_str());
    case Problem::DownloadNotCreated:
    case Problem::DownloadNotWritten:
        return CString::Formatted(L"cannot download \"%s\": its file \"%s\" cannot be %s: %s", path, o.detail.c_str(),
                                  o.problem == Problem::DownloadNotCreated ? L"created" : L"written",
                                  SystemErrorText(o.systemError).c_str());
    case Problem::RequestNotSent:
        return CString::Formatted(L"cannot download \"%s\": %s", path, InternetErrorText(o.systemError).c_str());
    case Problem::PageNotFound:
    case Problem::ServerRefused:
        return CString::Formatted(L"cannot download \"%s\": the server answered %s", path,
                                  o.detail.empty() ? L"404 Not Found" : o.detail.c_str());
    case Problem::DownloadCutShort:
        return CString::Formatted(L"cannot download \"%s\": the connection ended before the whole picture came", path);
    case Problem::ClipboardBusy:
        return CString::Formatted(L"cannot open the clipboard (another program may hold it): %s",
                                  SystemErrorText(o.systemError).c_str());
    case Problem::ClipboardEmpty: return L"the clipboard holds no picture";
    case Problem::ClipboardNotCopied:
        return CString::Formatted(L"cannot copy the clipboard's picture: %s", SystemErrorText(o.systemError).c_str());
    case Problem::CaptureNotSaved:
        return CString::Formatted(L"cannot save the screen capture as \"%s\": %s", path,
                                  SystemErrorText(o.systemError).c_str());
    case Problem::FolderUnusable:
        return CString::Formatted(L"cannot write icons into \"%s\": %s", path,
                                  o.systemError ? SystemErrorText(o.systemError).c_str() : L"it is not a folder");
    case Problem::IconExists:
        return CString::Formatted(L"\"%s\" already exists and was left as it was (--force replaces it)", path);
    case Problem::IconNameTaken:
        return CString::Formatted(
            L"\"%s\" is already the icon of \"%s\", given earlier; this picture was not converted", path,
            o.detail.c_str());
    }
    return {};
}

// "image 3", "images 3 and 5", "images 1, 3 and 5".
std::wstring ImagePlaces(const std::vector<size_t> &places) {
    std::wstring text = places.size() == 1 ? L"image " : L"images ";
    for (size_t i = 0; i < places.size(); ++i) {
        if (i > 0) text += i + 1 == places.size() ? L" and " : L", ";
        text += std::to_wstring(places[i]);
    }
    return text;
}

std::wstring SkippedText(const Outcome &o, OutcomeReader reader) {
    const std::wstring places = ImagePlaces(o.skippedImages);
    if (reader == OutcomeReader::Window)
        return CString::Formatted(L"Of the icon file\n%s\n%s (counted from 0 in its directory) could not be read "
                                  L"or held in an icon and %s left out; its other images are kept.",
                                  o.path.c_str(), places.c_str(), o.skippedImages.size() == 1 ? L"was" : L"were");
    return CString::Formatted(L"warning: %s of \"%s\" (counted from 0) could not be read or held in an icon and %s "
                              L"left out",
                              places.c_str(), o.path.c_str(), o.skippedImages.size() == 1 ? L"was" : L"were");
}

} // namespace

std::wstring OutcomeText(const Outcome &outcome, OutcomeReader reader) {
    if (outcome.ok() && !outcome.skippedImages.empty()) return SkippedText(outcome, reader);
    return reader == OutcomeReader::Window ? WindowText(outcome) : CommandLineText(outcome);
}
