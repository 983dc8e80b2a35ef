#include "minigames/raftbuilder/WireData.h"

#include <string>

#include "core/ResourceXml.h"
#include "minigames/MinigameLevelFile.h"

CWireData::CWireData(int level) : levelNumber(level) {
  CMinigameLevelFile file;
  if (!file.Read(GetPath())) return;
  for (const MinigameLevelElement& element : file.GetChildren()) {
    auto item = std::make_shared<CWireItemData>();
    if (!file.GetInt(element, "id", item->id) || !file.GetInt(element, "type", item->type) ||
        !file.GetInt(element, "posX", item->posX) || !file.GetInt(element, "posY", item->posY))
      continue;
    for (const MinigameLevelElement& link : element.children) item->links.push_back(Core::ParseLeadingInt(link.name));
    items.push_back(item);
  }
}

std::string CWireData::GetPath() const { return GetMinigameLevelPath(kRaftBuilderLevelPrefix, levelNumber); }

bool CWireData::Save() const {
  CMinigameLevelFile file;
  for (const WireItemDataPtr& item : items) {
    MinigameLevelElement& element = file.AddRecord("Item");
    element.SetAttribute("id", item->id);
    element.SetAttribute("type", item->type);
    element.SetAttribute("posX", item->posX);
    element.SetAttribute("posY", item->posY);
    for (const int link : item->links) element.AddChild(std::to_string(link));
  }
  return file.Write(GetPath());
}
