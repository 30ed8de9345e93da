// tapband-browser URL
//
// The game's in-app browser on the desktop. It shows one page in a window with
// a close button and asks the game about every navigation over its standard
// input and output (docs/browser-protocol.md): the page only moves on when
// the game says "allow". It keeps no browsing data (an ephemeral website data
// manager: no cookies, cache or storage on disk) and exits when the game
// closes its standard input, when the game says "close", or when its window
// is closed, saying "closed" in the last two cases.

#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>

#include "engine/host/browser_protocol.h"

namespace {

namespace proto = engine::browser_protocol;

struct Pending {
    WebKitPolicyDecision* decision = nullptr;  // held until the verdict
    std::string url;
    bool newWindow = false;  // a link meant for a new window loads in this one
};

struct Browser {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    std::map<uint32_t, Pending> pending;
    uint32_t nextId = 1;
    std::string input;
    bool closedSaid = false;
};

bool writeAll(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(1, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void quit(Browser* b, bool sayClosed) {
    if (sayClosed && !b->closedSaid) {
        b->closedSaid = true;
        proto::HelperMessage m;
        m.kind = proto::HelperMessage::CLOSED;
        writeAll(proto::formatHelperMessage(m));
    }
    for (auto& [id, p] : b->pending) {
        webkit_policy_decision_ignore(p.decision);
        g_object_unref(p.decision);
    }
    b->pending.clear();
    gtk_main_quit();
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
    auto* b = static_cast<Browser*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;  // the navigation itself was already allowed
    }
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    proto::HelperMessage m;
    m.kind = proto::HelperMessage::NAVIGATE;
    m.id = b->nextId++;
    m.url = uri ? uri : "";
    std::string line = proto::formatHelperMessage(m);
    if (line.empty()) {
        webkit_policy_decision_ignore(decision);  // cannot be asked about: not loaded
        return TRUE;
    }
    if (!writeAll(line)) {
        webkit_policy_decision_ignore(decision);
        quit(b, false);
        return TRUE;
    }
    Pending p;
    p.decision = WEBKIT_POLICY_DECISION(g_object_ref(decision));
    p.url = m.url;
    p.newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    b->pending[m.id] = p;
    return TRUE;
}

void applyVerdict(Browser* b, const proto::GameMessage& m) {
    if (m.kind == proto::GameMessage::CLOSE) {
        quit(b, true);
        return;
    }
    auto it = b->pending.find(m.id);
    if (it == b->pending.end()) {
        return;
    }
    Pending p = it->second;
    b->pending.erase(it);
    if (m.kind == proto::GameMessage::ALLOW && !p.newWindow) {
        webkit_policy_decision_use(p.decision);
    } else {
        webkit_policy_decision_ignore(p.decision);
        if (m.kind == proto::GameMessage::ALLOW) {
            // The game allowed it, so it may load: here, not in a second window.
            webkit_web_view_load_uri(b->view, p.url.c_str());
        }
    }
    g_object_unref(p.decision);
}

gboolean onInput(GIOChannel*, GIOCondition condition, gpointer data) {
    auto* b = static_cast<Browser*>(data);
    char chunk[4096];
    ssize_t n = ::read(0, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) {
        return TRUE;
    }
    if (n <= 0) {
        // The game has gone.
        quit(b, false);
        return FALSE;
    }
    b->input.append(chunk, static_cast<size_t>(n));
    while (auto line = proto::takeLine(b->input)) {
        if (auto m = proto::parseGameLine(*line)) {
            applyVerdict(b, *m);
        } else {
            std::fprintf(stderr, "tapband-browser: a line from the game is not understood\n");
        }
    }
    (void)condition;
    return TRUE;
}

void onCloseClicked(GtkButton*, gpointer data) {
    quit(static_cast<Browser*>(data), true);
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    quit(static_cast<Browser*>(data), true);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tapband-browser URL\n");
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "tapband-browser: no display\n");
        return 1;
    }
    Browser b;
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    b.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    WebKitSettings* settings = webkit_web_view_get_settings(b.view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    b.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(b.window), "tapband");
    gtk_window_set_default_size(GTK_WINDOW(b.window), 420, 720);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    GtkWidget* close = gtk_button_new_with_label("Close");
    gtk_box_pack_end(GTK_BOX(bar), close, FALSE, FALSE, 4);
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 4);
    gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(b.view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(b.window), box);

    g_signal_connect(b.view, "decide-policy", G_CALLBACK(onDecidePolicy), &b);
    g_signal_connect(close, "clicked", G_CALLBACK(onCloseClicked), &b);
    g_signal_connect(b.window, "delete-event", G_CALLBACK(onDelete), &b);
    GIOChannel* in = g_io_channel_unix_new(0);
    g_io_add_watch(in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onInput, &b);

    gtk_widget_show_all(b.window);
    proto::HelperMessage ready;
    ready.kind = proto::HelperMessage::READY;
    if (!writeAll(proto::formatHelperMessage(ready))) {
        return 1;
    }
    webkit_web_view_load_uri(b.view, argv[1]);
    gtk_main();

    g_io_channel_unref(in);
    g_object_unref(context);
    g_object_unref(data);
    return 0;
}
