#include "tables/core/graphics.h"

#include "db/exp_fields.h"
#include "tables/table_helpers.h"

FERRUND_REGISTER_TABLE(CGraphicsSet);

void CGraphicsSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    if (!CompareVersion("5.0", ">=")) {
        // No pictures before 5.0: nothing is read. GRAPHIC keeps what the row has.
        EmptyBoundFields(0, 9);  // UWI ... REMARK
        m_GROUP_ID = "0";
        m_GRAPHICS_POSX.SetValue(0);
        return;
    }
    if (CompareVersion("5.0", "=")) {
        // The interim layout: three unused strings after the UWI, and no group.
        ReadExpString(ar, m_UWI);
        for (int i = 0; i < 3; ++i) ar.ReadCString();
        ReadBoundFields(ar, 2, 8);  // TOP_DEPTH ... LOCK_BOTTOM
        ReadExpBinary(ar, m_GRAPHIC);
        ReadExpString(ar, m_REMARK);
        m_GROUP_ID = "0";
    } else {
        ReadBoundFields(ar, 0, 8);  // UWI ... LOCK_BOTTOM
        ReadExpBinary(ar, m_GRAPHIC);
        ReadExpString(ar, m_REMARK);
        if (CompareVersion("10.0.0.14", ">=")) ReadExpString(ar, m_GRAPHICS_POSX);
    }
    // An empty picture is stored as NULL.
    SetFieldNull(&m_GRAPHIC, !m_GRAPHIC.HasBlock() || m_GRAPHIC.m_dwDataLength == 0);
}

bool CGraphicsSet::ShouldInsert() {
    CFilter filter;
    // An empty value names the picture stored without one.
    filter.AddText("UWI", m_UWI).AddText("GROUP_ID", m_GROUP_ID).AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText);
    return NoRowMatches(*this, filter);
}

void CGraphicsSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_UWI.empty()) return;
    // A group holds many pictures: without the top depth every record of a group would be
    // written over the group's first stored picture.
    m_strKeyFilter.AddText("UWI", m_UWI)
        .AddText("GROUP_ID", m_GROUP_ID)
        .AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText);
}
