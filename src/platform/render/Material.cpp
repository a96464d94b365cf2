#include "platform/render/Material.h"

namespace Quenby::Platform {

Material::Material() { m_colors.emplace(kMainColor, Color::White()); }

Color Material::GetColor(std::string_view name) const {
    auto it = m_colors.find(name);
    return it == m_colors.end() ? Color::Clear() : it->second;
}

void Material::SetColor(std::string_view name, Color color) {
    PictureChanges::Note();
    auto it = m_colors.find(name);
    if (it == m_colors.end())
        m_colors.emplace(std::string(name), color);
    else
        it->second = color;
}

bool Material::HasColor(std::string_view name) const { return m_colors.find(name) != m_colors.end(); }

}  // namespace Quenby::Platform
