#include "minigames/MinigameCore.h"

CMiniGameCore::CMiniGameCore(int level) : CActionWorker(), Core::CControl(), m_level(level) {}

CMiniGameCore::~CMiniGameCore() {
    // Countdowns and background first; the bases (control part, then the runner) follow.
    m_delayedFunctions.clear();
    m_background.reset();
}

std::shared_ptr<CMiniGameCore> CMiniGameCore::GetSharedCore() {
    return std::static_pointer_cast<CMiniGameCore>(shared_from_this());
}

void CMiniGameCore::StopActions() { ClearActions(); }

void CMiniGameCore::Init() {}

void CMiniGameCore::Update(float dt) {
    UpdateActions(dt);
    RunDelayedFunctions(dt);
}

bool CMiniGameCore::MouseDown(const glm::vec2&) { return false; }
bool CMiniGameCore::MouseUp(const glm::vec2&) { return false; }
bool CMiniGameCore::MouseMove(const glm::vec2&) { return false; }

void CMiniGameCore::Draw() {}
void CMiniGameCore::DrawOverlay() {}

void CMiniGameCore::Win() {
    m_outcomeState = Won;
    m_finished = true;
    OnWin();
}

void CMiniGameCore::Lose() {
    m_outcomeState = Lost;
    m_finished = true;
    OnLose();
}

void CMiniGameCore::RunDelayedFunctions(float) {}
void CMiniGameCore::OnWin() {}
void CMiniGameCore::OnLose() {}

void CMiniGameCore::SetEditorMode() { m_editorMode = true; }
void CMiniGameCore::SetGameMode() { m_editorMode = false; }

void CMiniGameCore::AddDelayedFunction(const DelayedFunctionPtr& function) { m_delayedFunctions.push_back(function); }
