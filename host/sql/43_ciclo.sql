-- The order's life after production: what closing and reopening need besides
-- the order package itself.

-- Requisitions made by the closing of an order.
CREATE SEQUENCE tavro_mat.sq_requisicao;
CREATE SEQUENCE tavro_mat.sq_item_requisicao;

-- The cost day of an order (or of one of its closing records) when the cost
-- office has closed it, else null. The company's costing base decides the day:
-- criterion 'P' takes the programming day, any other the end of production
-- (the closing record's on lines that close in elaboration). A day is closed
-- when the industrial or the slaughter cost of the company has it closed with
-- a closing user.
CREATE FUNCTION pkg_tabela_pcp.dia_custo_fechado(p_id_tabela_pcp numeric,
                                                 p_id_tabela_pcp_encerramento numeric DEFAULT 0)
RETURNS timestamp
-- PL/pgSQL keeps the statement's plan for the session; an SQL function would plan it on every call.
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_dia timestamp;
BEGIN
    WITH o AS (
        SELECT t.id_tabela_pcp, t.codigo_empresa, t.data_programacao, t.data_encerramento,
               coalesce(l.permite_fechar_op_elaboracao, 0) AS parcial
          FROM tavro_pcp.tabela_pcp t
          LEFT JOIN tavro_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao
         WHERE t.id_tabela_pcp = p_id_tabela_pcp),
    criterio AS (
        -- the latest base that applies, ties by the highest id
        SELECT b.criterio_data_op
          FROM tavro_cst.base_custo b, o
         WHERE b.id_unidade = o.codigo_empresa
            OR (b.id_unidade_abate = o.codigo_empresa
                AND current_date BETWEEN b.data_inicial AND coalesce(b.data_final, current_date))
         ORDER BY b.data_inicial DESC NULLS LAST, b.id_base_custo DESC
         LIMIT 1),
    dia AS (
        SELECT o.codigo_empresa,
               date_trunc('day',
                   CASE WHEN (SELECT criterio_data_op FROM criterio) = 'P' THEN o.data_programacao
                        WHEN o.parcial = 1 THEN
                            (SELECT e.data_encerramento FROM tavro_pcp.tabela_pcp_encerramento e
                              WHERE e.id_tabela_pcp = o.id_tabela_pcp
                                AND (coalesce(p_id_tabela_pcp_encerramento, 0) = 0
                                     OR e.id_tabela_pcp_encerramento = p_id_tabela_pcp_encerramento)
                              ORDER BY e.id_tabela_pcp_encerramento DESC LIMIT 1)
                        ELSE o.data_encerramento END) AS d
          FROM o)
    SELECT dia.d INTO v_dia
      FROM dia
     WHERE dia.d IS NOT NULL
       AND (EXISTS (SELECT 1 FROM tavro_cst.industrial c
                     WHERE c.id_unidade = dia.codigo_empresa AND date_trunc('day', c.data) = dia.d
                       AND c.data_fechamento IS NOT NULL AND nullif(trim(c.usuario_fechamento), '') IS NOT NULL)
            OR EXISTS (SELECT 1 FROM tavro_cst.abate c
                        WHERE c.id_unidade = dia.codigo_empresa AND date_trunc('day', c.data) = dia.d
                          AND c.data_fechamento IS NOT NULL AND nullif(trim(c.usuario_fechamento), '') IS NOT NULL));
    RETURN v_dia;
END $$;

-- Every send looks for the earlier pending exchanges of its key: they are few, the log is not.
CREATE INDEX integracao_log_pendente ON tavro_mat.integracao_log (id_integracao_recurso, identificador, chave)
    WHERE resolve_integracao = 1;
