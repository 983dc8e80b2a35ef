/*
 * Matches one layer to the outcome of the last save, pushing or popping it as needed. Whether it
 * is shown is read from the layer stack in each call, so no flag of its own can go stale.
 */
#include "app/SaveNotice.h"

#include "app/Constants.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/StringUtils.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"

void UpdateSaveNotice() {
    const Setting& setting = g_Setting();
    const bool shown = LayersController::HasLayer(kSaveNoticeLayerName);
    if (!setting.SaveFailing()) {
        if (shown) pop_layer(kSaveNoticeLayerName);
        return;
    }
    std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kSaveNoticeLayerName);
    if (!layer) return;  // its screen file is not read yet: told once it is
    // Empty when no save folder could be made; the text then shows a dash.
    const std::string& folder = setting.SaveFailedFolder();
    if (auto text = layer->GetChildAs<Core::CText>("text"))
        text->SetText(FormatWString(Core::GetTextById(L"UI.SaveFailed"),
                                    Core::Utf8ToWide(folder.empty() ? "-" : folder),
                                    Core::Utf8ToWide(setting.SaveFailedReason())));
    // Tested after the text is set, so a notice already up still gets a changed folder or reason.
    if (shown) return;
    push_layer(kSaveNoticeLayerName);
    // Only told: the screens under it keep every click.
    layer->SetEnable(false);
}
