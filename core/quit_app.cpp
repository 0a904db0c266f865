/*
 * Polls Escape each frame and decides who gets it: the newest live panel registered through
 * AddBackCloser comes first, and only without one does _BackType choose between quitting, the
 * confirm view and the title level. The list of panels is static, so every QuitApp shares it, and
 * entries whose panel was destroyed are purged whenever a panel is added or closed.
 */
#include "core/quit_app.h"

#include "core/app.h"
#include "core/mgr_level.h"
#include "platform/host/host.h"
#include "platform/ui/input.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/ui/ui.h"
#include "platform/data/registry.h"

namespace tt {

TT_REGISTER_COMPONENT(QuitApp) { t.Field("_BackType", &QuitApp::_BackType); }

namespace {
struct BackCloser {
    Ref<GameObject> panel;
    std::function<void()> close;
};
std::vector<BackCloser>& Closers() {
    static std::vector<BackCloser> closers;
    return closers;
}
}  // namespace

void QuitApp::AddBackCloser(GameObject& panel, std::function<void()> close) {
    std::erase_if(Closers(), [](const BackCloser& c) { return !c.panel; });
    Closers().push_back({Ref<GameObject>(&panel), std::move(close)});
}

bool QuitApp::CloseNewestPanel() {
    auto& closers = Closers();
    std::erase_if(closers, [](const BackCloser& c) { return !c.panel; });
    if (closers.empty()) return false;
    // Taken off the list before it is called, so the close function may add or close panels itself
    // without touching an element in use.
    BackCloser newest = std::move(closers.back());
    closers.pop_back();
    if (newest.close) newest.close();
    return true;
}

void QuitApp::OnUpdate() {
    // The press that closed a panel stays spent until release; otherwise the held-key test below
    // would act on it in the next frame.
    if (m_backTaken) {
        if (Input::GetKey(Key::Escape)) return;
        m_backTaken = false;
    }
    if (Input::GetKeyDown(Key::Escape) && CloseNewestPanel()) {
        m_backTaken = true;
        return;
    }
    if (!Input::GetKey(Key::Escape)) return;
    switch (_BackType) {
        case BackType::Quit: Host::RequestQuit(); break;
        case BackType::EXP: OpenConfirmView(); break;
        case BackType::Title:
        case BackType::Defult:
        default:
            if (MgrLevel* level = App::MgrLevel()) level->Load("title", 0, MgrLevel::LoadType::LoadingCacheStreamFadeAsync);
            break;
    }
}

GameObject* QuitApp::OpenConfirmView() {
    // The view closes itself (destroys its object), which empties the handle: one dialog at a time.
    static Ref<GameObject> open;
    if (open) return nullptr;
    auto view = Resources::Load<Template>(kConfirmView);
    if (!view) return nullptr;  // the resource cache has warned about it
    UIRoot* root = UIRoot::Get();
    if (!root) return nullptr;
    GameObject* made = UI::AddChild(&root->gameObject(), *view);
    open.Reset(made);
    return made;
}

}  // namespace tt
