-- Items to produce: server routines shared by the item dialog and the item rules.

-- The number of the slaughter lot of the order's first raw-material line that has one (first by
-- line, then by lot link), at least two digits and never cut; null when the order has none.
CREATE FUNCTION tavro_pcp.numero_lote_abate_ordem(p_id_tabela_pcp numeric) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    -- plpgsql: the padding routine is created by a later file
    RETURN (SELECT tavro.preenche_zeros(la.numero_lote::bigint::text, 2)
              FROM tavro_pcp.ordem_producao o
              JOIN tavro_pcp.ordem_producao_lote ol ON ol.id_ordem_producao = o.id_ordem_producao
              JOIN tavro_pec.lote_abate la ON la.id_lote_abate = ol.id_lote_abate
             WHERE o.id_tabela_pcp = p_id_tabela_pcp
             ORDER BY o.id_ordem_producao, ol.id_ordem_producao_lote
             LIMIT 1);
END $$;

-- An export layout carries the statement that fills it (parameter :codigo_produto); the
-- identification label of a product is the company's layout.
ALTER TABLE tavro_ven.layout_exp ADD COLUMN sql text;

-- A storage address can be taken out of use without being deleted.
ALTER TABLE tavro_mat.endereco_almoxarifado ADD COLUMN ativo numeric DEFAULT 1;
