#pragma once
// The window that draws the module graph (the main window). A page whose links change asks it
// to draw the graph again; a main window without a graph is simply not asked.
namespace modules::graph_host {

class GraphHost {
  public:
    virtual ~GraphHost() = default;
    virtual void draw_modules() = 0;
};

}  // namespace modules::graph_host
