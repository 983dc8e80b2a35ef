#include "minigames/raftbuilder/WireData.h"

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
